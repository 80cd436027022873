#pragma once

// The seven connector references of a score object. Each member holds only
// the kind its name says (a tie, a slur, a tuplet bracket or a beam) and may
// be empty. Links owns them: a connector lives as long as an object links it,
// while the connector refers back to its ends weakly.

#include <memory>
#include <utility>

namespace qv {

class MusicObjectBase;

class Links {
 public:
  using Link = std::shared_ptr<MusicObjectBase>;

  Links() = default;
  Links(Link tieLeft, Link tieRight, Link slurLeft, Link slurRight, Link tripletLeft, Link tripletRight, Link beam)
      : m_beam(std::move(beam)) {
    if (tieLeft || tieRight || slurLeft || slurRight || tripletLeft || tripletRight) {
      m_rare = std::make_unique<Rare>(Rare{std::move(tieLeft), std::move(tieRight), std::move(slurLeft),
                                           std::move(slurRight), std::move(tripletLeft), std::move(tripletRight)});
    }
  }
  Links(const Links& other)
      : m_rare(other.m_rare ? std::make_unique<Rare>(*other.m_rare) : nullptr), m_beam(other.m_beam) {}
  Links& operator=(const Links& other) {
    if (this != &other) {
      m_rare = other.m_rare ? std::make_unique<Rare>(*other.m_rare) : nullptr;
      m_beam = other.m_beam;
    }
    return *this;
  }
  Links(Links&& other) noexcept = default;
  Links& operator=(Links&& other) noexcept = default;
  ~Links() = default;

  Link tieLeft() const { return m_rare ? m_rare->tieLeft : nullptr; }          // the tie that ends here
  Link tieRight() const { return m_rare ? m_rare->tieRight : nullptr; }        // the tie that starts here
  Link slurLeft() const { return m_rare ? m_rare->slurLeft : nullptr; }        // the slur that ends here
  Link slurRight() const { return m_rare ? m_rare->slurRight : nullptr; }      // the slur that starts here
  Link tripletLeft() const { return m_rare ? m_rare->tripletLeft : nullptr; }  // the bracket that ends here
  Link tripletRight() const { return m_rare ? m_rare->tripletRight : nullptr; }
  Link beam() const { return m_beam; }

  void SetTieLeft(Link link) { SetRare(&Rare::tieLeft, std::move(link)); }
  void SetTieRight(Link link) { SetRare(&Rare::tieRight, std::move(link)); }
  void SetSlurLeft(Link link) { SetRare(&Rare::slurLeft, std::move(link)); }
  void SetSlurRight(Link link) { SetRare(&Rare::slurRight, std::move(link)); }
  void SetTripletLeft(Link link) { SetRare(&Rare::tripletLeft, std::move(link)); }
  void SetTripletRight(Link link) { SetRare(&Rare::tripletRight, std::move(link)); }
  void SetBeam(Link link) { m_beam = std::move(link); }

 private:
  // Ties, slurs and tuplet brackets, kept apart: every score object carries
  // a Links, most objects of a large document link none of them (a beam is
  // common enough to stay in place), and a document of 100,000 notes would
  // otherwise spend a tenth of a kilobyte per note on empty links.
  struct Rare {
    Link tieLeft;
    Link tieRight;
    Link slurLeft;
    Link slurRight;
    Link tripletLeft;
    Link tripletRight;
  };

  void SetRare(Link Rare::*member, Link link) {
    if (!m_rare) {
      if (!link) {
        return;
      }
      m_rare = std::make_unique<Rare>();
    }
    (*m_rare).*member = std::move(link);
  }

  // Declared in this order so that destruction releases the beam first and
  // the left tie last.
  std::unique_ptr<Rare> m_rare;
  Link m_beam;
};

}  // namespace qv

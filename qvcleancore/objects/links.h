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
      : m_tieLeft(std::move(tieLeft)),
        m_tieRight(std::move(tieRight)),
        m_slurLeft(std::move(slurLeft)),
        m_slurRight(std::move(slurRight)),
        m_tripletLeft(std::move(tripletLeft)),
        m_tripletRight(std::move(tripletRight)),
        m_beam(std::move(beam)) {}

  Link tieLeft() const { return m_tieLeft; }          // the tie that ends here
  Link tieRight() const { return m_tieRight; }        // the tie that starts here
  Link slurLeft() const { return m_slurLeft; }        // the slur that ends here
  Link slurRight() const { return m_slurRight; }      // the slur that starts here
  Link tripletLeft() const { return m_tripletLeft; }  // the bracket that ends here
  Link tripletRight() const { return m_tripletRight; }
  Link beam() const { return m_beam; }

  void SetTieLeft(Link link) { m_tieLeft = std::move(link); }
  void SetTieRight(Link link) { m_tieRight = std::move(link); }
  void SetSlurLeft(Link link) { m_slurLeft = std::move(link); }
  void SetSlurRight(Link link) { m_slurRight = std::move(link); }
  void SetTripletLeft(Link link) { m_tripletLeft = std::move(link); }
  void SetTripletRight(Link link) { m_tripletRight = std::move(link); }
  void SetBeam(Link link) { m_beam = std::move(link); }

 private:
  // Declared in this order so that destruction releases the beam first and
  // the left tie last.
  Link m_tieLeft;
  Link m_tieRight;
  Link m_slurLeft;
  Link m_slurRight;
  Link m_tripletLeft;
  Link m_tripletRight;
  Link m_beam;
};

}  // namespace qv

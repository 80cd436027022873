#include "tests/qvwin32/test_page.h"

namespace qv::test {
namespace {

constexpr int kSpace = 10;  // one stave space
constexpr Colour kInk(0xFF000000u);

graphics::FontSpec MusicFont() {
  graphics::FontSpec font;
  font.face = "Quillotone Symbols";
  font.size = 4.0f * kSpace;  // the em of a music font is four stave spaces
  return font;
}

graphics::FontSpec TextFont(float size, bool bold = false, bool italic = false) {
  graphics::FontSpec font;
  font.face = "Liberation Sans";
  font.size = size;
  font.bold = bold;
  font.italic = italic;
  return font;
}

void Stave(graphics::IRenderer& renderer, int left, int right, int top) {
  graphics::Pen pen;
  pen.width = 1.0f;
  for (int line = 0; line < 5; ++line) {
    renderer.Line({left, top + line * kSpace}, {right, top + line * kSpace}, pen);
  }
}

// A note whose head sits with its centre at y; stem up or down.
void Note(graphics::IRenderer& renderer, int glyph, int x, int y, bool stemUp, bool stem = true) {
  const graphics::FontSpec music = MusicFont();
  graphics::Pen pen;
  // The symbol map's notehead offset puts the head's centre half a space
  // above the point.
  renderer.DrawGlyph(glyph, {x, y + kSpace / 2}, music, music, pen);
  if (stem) {
    graphics::Pen stemPen;
    stemPen.width = 1.2f;
    if (stemUp) {
      renderer.Line({x + 11, y - 1}, {x + 11, y - 35}, stemPen);
    } else {
      renderer.Line({x, y + 1}, {x, y + 35}, stemPen);
    }
  }
}

}  // namespace

void DrawTestPage(graphics::IRenderer& renderer, geom::Size<int> size, bool withLabel, const std::string& label) {
  renderer.FillRect({0, 0, size.width - 1, size.height - 1}, Colour(0xFFFFFFFFu));
  const graphics::FontSpec music = MusicFont();
  const graphics::Pen pen;
  renderer.DrawText("Quillotone test page", {size.width / 2, 8}, TextFont(20.0f, true), kInk,
                    graphics::TextAlign::TopCentre);
  if (withLabel) {
    renderer.DrawText(label, {size.width / 2, 48}, TextFont(12.0f, false, true), Colour(0xFF505050u),
                      graphics::TextAlign::BaselineCentre);
  }
  const int left = 30;
  const int right = size.width - 20;
  const int treble = 90;
  const int bass = treble + 9 * kSpace;
  Stave(renderer, left, right, treble);
  Stave(renderer, left, right, bass);
  // System bar line and brace.
  graphics::Pen bar;
  bar.width = 1.5f;
  renderer.Line({left, treble}, {left, bass + 4 * kSpace}, bar);
  renderer.DrawGlyph(180, {left - 12, bass + 4 * kSpace}, music, music, pen);  // brace
  // Clefs stand on the bottom line of their stave.
  renderer.DrawGlyph(71, {left + 8, treble + 4 * kSpace}, music, music, pen);
  renderer.DrawGlyph(70, {left + 8, bass + 4 * kSpace}, music, music, pen);
  // Key of D: F sharp and C sharp.
  renderer.DrawGlyph(109, {left + 42, treble + kSpace / 2}, music, music, pen);
  renderer.DrawGlyph(109, {left + 54, treble + 3 * kSpace / 2 + kSpace}, music, music, pen);
  // 4/4: each figure centred on its half of the stave.
  for (int top : {treble, bass}) {
    renderer.DrawGlyph(52, {left + 72, top + 2 * kSpace}, music, music, pen);
    renderer.DrawGlyph(52, {left + 72, top + 4 * kSpace}, music, music, pen);
  }
  // Bar 1: D E F# G in crotchets, a minim chord below.
  int x = left + 110;
  const int trebleBottom = treble + 4 * kSpace;
  const int steps[] = {-1, 0, 1, 2};  // half spaces above the bottom line, D4 below the stave
  for (int step : steps) {
    Note(renderer, 99, x, trebleBottom - step * kSpace / 2 - kSpace / 2, true);
    x += 40;
  }
  // A ledger line for middle C, then the bar line.
  renderer.Line({x - 5, trebleBottom + 2 * kSpace}, {x + 17, trebleBottom + 2 * kSpace}, pen);
  Note(renderer, 98, x, trebleBottom + 2 * kSpace, true);  // minim C4
  x += 40;
  renderer.Line({x, treble}, {x, bass + 4 * kSpace}, bar);
  // Bar 2: two beamed quavers, a sharp, a crotchet rest.
  x += 20;
  Note(renderer, 99, x, treble + 2 * kSpace, true);
  Note(renderer, 99, x + 30, treble + 3 * kSpace / 2, true);
  std::vector<geom::Point<int>> beam = {{x + 10, treble - 15}, {x + 42, treble - 20}, {x + 42, treble - 15},
                                        {x + 10, treble - 10}};
  graphics::Pen beamPen;
  beamPen.fill = true;
  beamPen.fillColour = kInk;
  renderer.Polygon(beam, beamPen);
  renderer.DrawGlyph(109, {x + 55, treble + 2 * kSpace + kSpace / 2}, music, music, pen);
  Note(renderer, 99, x + 70, treble + 2 * kSpace, false);
  renderer.DrawGlyph(116, {x + 100, treble + 2 * kSpace}, music, music, pen);  // crotchet rest
  // Bass: a semibreve on D3 and a dotted minim.
  Note(renderer, 97, left + 110, bass + 3 * kSpace, false, false);
  Note(renderer, 98, left + 270, bass + 2 * kSpace, false);
  renderer.DrawGlyph(101, {left + 295, bass + 2 * kSpace - kSpace / 2}, music, music, pen);
  // Final double bar.
  graphics::Pen thick;
  thick.width = 4.0f;
  renderer.Line({right - 2, treble}, {right - 2, bass + 4 * kSpace}, thick);
  renderer.Line({right - 8, treble}, {right - 8, bass + 4 * kSpace}, bar);
  // A dynamic under the treble stave and a tempo text above it.
  renderer.DrawGlyph(166, {left + 110, trebleBottom + 40}, music, music, pen);  // mf
  renderer.DrawText("Allegro", {left, treble - 25}, TextFont(14.0f, true), kInk, graphics::TextAlign::BaselineLeft);
  renderer.RoundRect({right - 90, size.height - 30, right, size.height - 8}, 6, pen);
  renderer.DrawText("page 1", {right - 45, size.height - 14}, TextFont(12.0f), kInk,
                    graphics::TextAlign::BaselineCentre);
}

}  // namespace qv::test

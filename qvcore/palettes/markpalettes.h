#pragma once

// The ornament, region and play-mark palettes: each button stands for an
// ornament symbol, a region, a bar line or spacing mark, or a play or
// record marker, which the palette prepares for the note tool.

#include <cstddef>
#include <memory>

#include "qvcore/palettes/buttongridpalette.h"

namespace qv {

class OrnamentPalette final : public ButtonGridPalette {
 public:
  // The frame sends it for the key that chooses the next ornament.
  static constexpr int kNextOrnamentCommand = 2317;

  OrnamentPalette();

  std::size_t GetChosenIndex() const { return m_chosen; }
  std::shared_ptr<IMusicObjectBase> GetPreparedObject() const { return m_pending; }

  void OnButton(int commandId) override;
  void OnSetCurrentPalette(const std::string& paletteName) override;

 private:
  // Latches the chosen button and hands a new ornament of its kind over.
  void ShowChosen();

  std::size_t m_chosen = 0;
  std::shared_ptr<IMusicObjectBase> m_pending;
};

class RegionPalette final : public ObjectPalette {
 public:
  RegionPalette();

 protected:
  std::shared_ptr<IMusicObjectBase> MakeObject(std::size_t index) override;
};

class PlayerPalette final : public ObjectPalette {
 public:
  PlayerPalette();

 protected:
  std::shared_ptr<IMusicObjectBase> MakeObject(std::size_t index) override;
};

}  // namespace qv

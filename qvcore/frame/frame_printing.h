#pragma once

// The frame window's printing commands: File > Print, Print Setup and Page
// Setup. The pages are printed as the page window draws them: each page is
// laid out for the printer and its display objects are drawn through the
// printer's renderer; afterwards the screen shows its page again.

#include <functional>
#include <optional>
#include <string>

#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/window/iprintout.h"

namespace qv {

class CommandRegistry;
class IQVCoreContext;
class IWindow;

// Command ids of the printing commands besides Print (24337).
inline constexpr int kPrintSetupCommand = 24338;
inline constexpr int kPageSetupCommand = 24339;
// "Cannot print without a default printer."
inline constexpr int kNoDefaultPrinterString = 32589;

// The platform's printing: the spooler's default printer (throws
// std::invalid_argument when there is none), the print loop over a
// printout, and the two setup dialogs (true when the user confirmed; the
// page setup's paper and margins in page units, 1/50 mm). A command whose
// function is missing does nothing.
struct PrintingPlatform {
  std::function<std::string()> defaultPrinterName;
  std::function<void(IWindow& owner, const std::string& device, IPrintout& printout)> print;
  std::function<bool(IWindow& owner)> printSetup;
  std::function<bool(IWindow& owner, PageSetup& inOut)> pageSetup;
};

// The song's pages, 1 to the page of its last note, drawn as the page
// window draws them; destroying it shows the screen's page again (through
// `showScreenPage`).
class Printout final : public IPrintout {
 public:
  Printout(IQVCoreContext& context, std::string title, std::function<void()> showScreenPage);
  ~Printout() override;
  Printout(const Printout&) = delete;
  Printout& operator=(const Printout&) = delete;

  std::string GetTitle() const override { return m_title; }
  PrintPageInfo GetPageInfo() const override;
  bool HasPage(int page) const override;
  void PrintPage(int page, graphics::IRenderer& renderer, const geom::Rect<int>& pageRect, int flags) override;

 private:
  int LastPage() const;

  IQVCoreContext& m_context;
  std::string m_title;
  std::function<void()> m_showScreenPage;
  int m_screenPage;
  mutable std::optional<int> m_lastPage;
};

// Prints the song's pages on the default printer, titled with the song's file
// name (the program's title for a song never saved). `tell` shows a message
// to the user; `showScreenPage` lays the screen's page out and paints it
// again.
void PrintSong(IQVCoreContext& context, IWindow& frame, const PrintingPlatform& platform,
               const std::function<void(const std::string&)>& tell, std::function<void()> showScreenPage);

// Registers Print (running `print`), Print Setup and Page Setup.
void RegisterPrintCommands(CommandRegistry& registry, IQVCoreContext& context, IWindow& frame,
                           const PrintingPlatform& platform, std::function<void()> print,
                           std::function<void()> showScreenPage);

}  // namespace qv

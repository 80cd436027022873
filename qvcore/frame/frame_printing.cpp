/*
 * Prints the song through a printout object and registers the commands for printing, printer setup
 * and page setup. PrintSong finds the default printer, chooses a title and hands a Printout to the
 * platform's print function, which can ask it for the page range and for single pages. Counting
 * the pages and drawing them both work through the context's current page, so the count puts that
 * page back at once and the destructor does so after the job.
 */
#include "qvcore/frame/frame_printing.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "common/os.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/ipagesize.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/objectlistutils.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcore/commands/command_registry.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/page/pagewindow.h"

namespace qv {

// The current page is saved before any page is laid out for the printer, so a Printout has to be
// built before printing starts. The context is held by reference and must outlive it.
Printout::Printout(IQVCoreContext& context, std::string title, std::function<void()> showScreenPage)
    : m_context(context),
      m_title(std::move(title)),
      m_showScreenPage(std::move(showScreenPage)),
      m_screenPage(context.GetCurrentPage()) {}

Printout::~Printout() {
  // Printing laid the pages out for the printer and left the last one
  // current: the screen's page comes back as it was.
  m_context.SetCurrentPage(m_screenPage);
  // Runs after the page number is back, so the callback already finds the screen's page current.
  if (m_showScreenPage) {
    m_showScreenPage();
  }
}

// Works the count out on the first call and keeps it for the life of the object; later calls cost
// nothing and do not see changes to the song. A result of 0 means there is nothing to print.
int Printout::LastPage() const {
  if (!m_lastPage) {
    PageDetails* pages = m_context.GetPageDetails();
    const int remembered = m_context.GetCurrentPage();
    const std::shared_ptr<ISong> song = m_context.GetSong();
    // The page that holds the song's last note or global mark (the first
    // page of an empty song), counted in the printer's layout, which is the
    // one the pages are printed with: the pages go on with empty bars after
    // it. A text placed on a later page takes the count there.
    Tick lastTick = 0;
    int textPages = 0;
    if (song != nullptr) {
      // A highest tick of 0 would give -1 here and is raised to 0, so the lookup starts from the
      // first tick at the lowest.
      lastTick = std::max<Tick>(0, song->GetHighestNoteTick() - 1);
      const ObjectList& globals = song->GetGlobalsList();
      if (!globals.empty()) {
        if (const auto* mark = dynamic_cast<const IMusicObjectBase*>(globals.rbegin()->second.get())) {
          lastTick = std::max<Tick>(lastTick, mark->GetTick());
        }
      }
      textPages = TextUtils::GetMaxOnPages(song->GetTextList());
    }
    const int last = pages != nullptr && song != nullptr && m_context.GetPageWindow() != nullptr
                         ? pages->GetPageOfTick(graphics::OutputDeviceType::Printer, lastTick)
                         : -1;
    m_context.SetCurrentPage(remembered);
    // Texts can raise the count but not create it: a last page of 3 with a text on page 5 gives 5,
    // while a failed lookup (-1) gives 0 whatever the texts say.
    m_lastPage = last > 0 ? std::max(last, textPages) : 0;
  }
  return *m_lastPage;
}

PrintPageInfo Printout::GetPageInfo() const {
  const int last = LastPage();
  return last > 0 ? PrintPageInfo{1, last, 0, 0} : PrintPageInfo{};
}

bool Printout::HasPage(int page) const { return page >= 1 && page <= LastPage(); }

void Printout::PrintPage(int page, graphics::IRenderer& renderer, const geom::Rect<int>& /*pageRect*/,
                             int /*flags*/) {
  PageWindow* window = m_context.GetPageWindow();
  PageDetails* pages = m_context.GetPageDetails();
  // HasPage stands before GotoPage because its first call may run the page count, which sets the
  // current page back to the remembered one.
  if (window == nullptr || pages == nullptr || !HasPage(page)) {
    return;
  }
  pages->GotoPage(renderer.GetOutputDeviceType(), page);
  window->SetWorld(renderer);
  window->DoPage(renderer);
  if (DisplayList* list = m_context.GetDisplayList()) {
    list->ShowObjects(renderer);
  }
}

void PrintSong(IQVCoreContext& context, IWindow& frame, const PrintingPlatform& platform,
               const std::function<void(const std::string&)>& tell, std::function<void()> showScreenPage) {
  if (!platform.print || !platform.defaultPrinterName) {
    return;
  }
  std::string device;
  // Only std::invalid_argument is taken to mean that there is no default printer; other exceptions
  // go on to the caller.
  try {
    device = platform.defaultPrinterName();
  } catch (const std::invalid_argument&) {
    tell(ResourceInterface().GetString(kNoDefaultPrinterString));
    return;
  }
  std::string title = os::PathToUtf8(context.GetSongFileName().filename());
  if (title.empty()) {
    title = context.GetApplicationTitle();
  }
  // Lives on the stack for just the length of the print call. Its destructor restores the screen's
  // page when that call returns and also when it throws.
  Printout printout(context, title, std::move(showScreenPage));
  platform.print(frame, device, printout);
}

void RegisterPrintCommands(CommandRegistry& registry, IQVCoreContext& context, IWindow& frame,
                           const PrintingPlatform& platform, std::function<void()> print,
                           std::function<void()> showScreenPage) {
  const auto hasPages = [&context](ICommandEnabler& item) {
    item.Enable(context.GetSong() != nullptr && context.GetPageWindow() != nullptr);
  };
  registry.Register(cmd::kPrint, std::move(print), hasPages);
  // The platform's functions are copied into the handler, while the frame is held by reference and
  // must outlive it. No state handler is given, since this command needs no song.
  registry.Register(kPrintSetupCommand, [&frame, platform] {
    if (platform.printSetup) {
      platform.printSetup(frame);
    }
  });
  registry.Register(
      kPageSetupCommand,
      [&context, &frame, platform, showScreenPage] {
        IPageSize* size = context.GetPageSize();
        if (!platform.pageSetup || size == nullptr) {
          return;
        }
        const geom::Size<int> paper = size->GetSize();
        const geom::Rect<int> margins = size->GetMargins();
        PageSetup setup{paper.width, paper.height, margins.left, margins.top, margins.right, margins.bottom};
        // The dialog edits the local copy; on false nothing has been written to the page size or
        // the context.
        if (!platform.pageSetup(frame, setup)) {
          return;
        }
        size->SetSize({setup.width, setup.height});
        size->SetMargins({setup.leftMargin, setup.topMargin, setup.rightMargin, setup.bottomMargin});
        context.SetPageSetup(setup);
        // Every page is laid out again on the new paper.
        if (PageDetails* pages = context.GetPageDetails()) {
          pages->ResetPagesAfter(0);
        }
        // Comes after the pages were reset, so the screen's page is shown from the new layout and
        // not from the old one.
        if (showScreenPage) {
          showScreenPage();
        }
      },
      hasPages);
}

}  // namespace qv

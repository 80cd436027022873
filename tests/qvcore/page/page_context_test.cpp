// What the application context keeps for the page window: the window itself,
// the position record and the current tool.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/tools/musictoolmanager.h"
#include "tests/qvcore/context_fixture.h"
#include "tests/qvcore/page/page_window_fixture.h"

namespace qv::test {
namespace {

using PageContext = ContextFixture;

TEST_F(PageContext, ToolOperationsGoToTheToolManager) {
  QVContext& context = Start();
  EXPECT_EQ(context.GetCurrentMusicTool(), nullptr);
  context.SetCurrentMusicTool(MusicToolType::Lyric);
  EXPECT_EQ(context.GetCurrentMusicTool(), nullptr);
  std::vector<std::string> published;
  auto connection = m_notifier.SubscribeProperty(PropertyId::ContextMusicTool, false,
                                                 [&](const std::string& v) { published.push_back(v); });
  MusicToolManager manager(&context, &m_notifier, nullptr,
                           [](MusicToolType type, IQVCoreContext*, INotifier*,
                              const ToolWarningCallback&) -> std::shared_ptr<IMusicTool> {
                             return std::make_shared<RecordingTool>(type);
                           });
  context.SetMusicToolManager(&manager);
  context.SetCurrentMusicTool(MusicToolType::Lyric);
  ASSERT_TRUE(context.GetCurrentMusicTool());
  EXPECT_EQ(context.GetCurrentMusicTool()->GetToolType(), MusicToolType::Lyric);
  context.SetTemporaryMusicTool(MusicToolType::ZoomIn);
  EXPECT_EQ(context.GetCurrentMusicTool()->GetToolType(), MusicToolType::ZoomIn);
  context.RestoreMusicTool();
  EXPECT_EQ(context.GetCurrentMusicTool()->GetToolType(), MusicToolType::Lyric);
  EXPECT_EQ(published, (std::vector<std::string>{"Pointer", "Lyric", "ZoomIn", "Lyric"}));
  context.SetMusicToolManager(nullptr);
  connection.disconnect();
}

TEST_F(PageContext, PageWindowIsHandedOutAsItselfAndAsItsNarrowFace) {
  QVContext& context = Start();
  EXPECT_EQ(context.GetPageWindow(), nullptr);
  EXPECT_EQ(context.GetPageWindowInterface(), nullptr);
  PageWindow page;
  context.SetPageWindow(&page);
  EXPECT_EQ(context.GetPageWindow(), &page);
  EXPECT_EQ(context.GetPageWindowInterface(), static_cast<IPageWindow*>(&page));
  ASSERT_NE(context.GetStateFactory(), nullptr);
  PositionState& state = context.GetStateFactory()->GetState();
  EXPECT_EQ(&state, &context.GetStateFactory()->GetState());
  EXPECT_EQ(state.m_minTrackerStep, 50);
  EXPECT_FALSE(state.m_markerDisplay.visible);
  context.SetPageWindow(nullptr);
}

}  // namespace
}  // namespace qv::test

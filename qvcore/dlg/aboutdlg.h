#pragma once

// The About box: the product title, the build and release texts, the
// platform and the operating system over a background picture; the maker's
// address and notice open its web site, "Privacy Policy" its privacy page.
// Nothing is read back. User-interface thread only.

#include <string>

#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

struct AboutArgs {
  std::string buildNumber;
  std::string releaseText;
  std::string platformText;
  std::string systemText;
  std::string productTitle;
};

inline constexpr const char* kMakerWebAddress = "https://www.pellucidora.example/";
inline constexpr const char* kMakerPrivacyAddress = "https://www.pellucidora.example/privacy";

class AboutDlg final : public Dialog<AboutArgs> {
 public:
  static constexpr int kTemplateId = 4019;
  static constexpr int kBackgroundBitmap = 5019;
  static constexpr int kBuildNumber = 1007;
  static constexpr int kRelease = 1008;
  static constexpr int kPlatform = 5020;
  static constexpr int kSystem = 5021;
  static constexpr int kProductTitle = 5022;
  static constexpr int kWebAddress = 1004;
  static constexpr int kNotice = 1005;
  static constexpr int kPrivacy = 1006;

  explicit AboutDlg(AboutArgs* args) : Dialog(args) {}

  void Initialise() override;
  void ExchangeArgs(bool save, AboutArgs& args) override;
  void OnButtonClicked(int controlId) override;
};

}  // namespace qv::dlg

#pragma once

// The application context as the program's core sees it (start-up, the frame
// window, the file handler, the tools, the undo history): the main interface
// and the operations only the core uses.

#include "qvcleancore/context/iqvcontext.h"

namespace qv {

class IWindow;
class IWindowFactory;

class IQVCoreContext : public IQVContext {
 public:
  // The frame window, as a window (its peer is the program's main native
  // window); null until the frame window registers itself.
  virtual IWindow* GetFrameWindow() const = 0;
  // Called by the frame window when it is made; the context only hands it
  // out.
  virtual void SetFrameWindow(IWindow* frameWindow) = 0;
  // The factory of native windows; null until start-up hands it over.
  virtual IWindowFactory* GetWindowFactory() const = 0;
};

}  // namespace qv

#pragma once
// The toolkit's application object that painting tests need: made once, for the whole suite
// (whichever of its files asks first), never destroyed before the suite ends.

#include <QGuiApplication>

#include <memory>

namespace mv::test {

inline void EnsureQt() {
  static int argc = 1;
  static char name[] = "render_tests";
  static char* argv[] = {name, nullptr};
  if (QGuiApplication::instance() == nullptr) static const auto app = std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace mv::test

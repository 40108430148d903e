// GoogleTest main for the host: a QApplication (with the asset scheme registered first) around the
// tests, as the program has.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>

#include "assets/asset_scheme.hpp"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  veridraft::host::register_asset_scheme();
  QApplication app{argc, argv};
  return RUN_ALL_TESTS();
}

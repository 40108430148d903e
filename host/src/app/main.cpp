// The desktop program: one window showing the Veridraft client served from inside the executable.
#include <unistd.h>

#include <QApplication>
#include <QProcess>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdio>
#include <exception>

#include "app/app_identity.hpp"
#include "app/app_page.hpp"
#include "app/host_settings.hpp"
#include "assets/asset_scheme.hpp"
#include "assets/asset_server.hpp"
#include "bridge/desktop_bridge.hpp"
#include "bridge/file_dialogs.hpp"
#include "instance/single_instance.hpp"
#include "update/updater.hpp"
#include "veridraft/version.hpp"

namespace {

using namespace veridraft::host;

// Restoring a minimised window first lets raise and activate bring it up when a second launch asks
// for it.
void show_in_front(QWidget& window) {
  if (window.isMinimized()) window.showNormal();
  window.show();
  window.raise();
  window.activateWindow();
}

// The sandbox variable must be set before Chromium starts, and the scheme must be registered
// before QApplication is constructed.
int run(int argc, char** argv) {
  // Chromium refuses its sandbox to root; a root session (containers, kiosks) runs without it.
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  register_asset_scheme();
  QApplication app{argc, argv};
  QApplication::setApplicationName(QString::fromLatin1(identity::kProductName));
  QApplication::setApplicationDisplayName(QString::fromLatin1(identity::kProductName));
  QApplication::setOrganizationDomain(QString::fromLatin1(identity::kBundleIdentifier));
  QApplication::setDesktopFileName(QString::fromLatin1(identity::kBundleIdentifier));
  QApplication::setApplicationVersion(QString::fromUtf8(veridraft::engine_version().data(),
                                                        static_cast<qsizetype>(veridraft::engine_version().size())));

  // Parsing comes after setApplicationVersion so that --version prints the engine version.
  auto parsed = parse_host_settings(QApplication::arguments());
  if (!parsed.ok()) {
    std::fprintf(stderr, "veridraft: %s\n", qPrintable(parsed.error()));
    return 1;
  }
  const HostSettings settings = std::move(parsed).value();

  // A second launch only notifies the running instance, which raises its window through
  // activation_requested, and exits with status 0.
  SingleInstance instance{default_instance_name()};
  if (instance.start() == SingleInstance::Role::notified) return 0;

  const bool development = !settings.dev_server_url.isEmpty();
  // The scheme handler keeps a reference to assets, and the profile uses the handler, so all three
  // stay alive as locals of run until exec() returns.
  const AssetServer assets{embedded_assets(), host_content_security_policy(settings)};
  QWebEngineProfile profile{QString::fromLatin1(identity::kPackageName)};
  AssetSchemeHandler scheme_handler{assets};
  profile.installUrlSchemeHandler(kAssetScheme, &scheme_handler);

  QWebEngineView window;
  window.setObjectName(QString::fromLatin1(identity::kWindowLabel));
  window.setWindowTitle(QString::fromUtf8(identity::kWindowTitle));
  window.setMinimumSize(identity::kMinimumWidth, identity::kMinimumHeight);
  window.resize(identity::kWindowWidth, identity::kWindowHeight);

  NativeFileDialogs dialogs{&window};
  // The file an update replaces, and so the program a restart runs.
  const QString program_file =
      settings.install_path.isEmpty() ? QApplication::applicationFilePath() : settings.install_path;
  Updater updater{
      {QUrl{settings.update_endpoint}, settings.update_public_key, QApplication::applicationVersion(), program_file}};
  // The restart frees the single-instance name, launches program_file with the same arguments
  // minus the program name, then quits this process.
  DesktopBridge bridge{dialogs, updater, [&instance, &program_file] {
                         // The new process must find no instance to notify.
                         instance.release();
                         QProcess::startDetached(program_file, QApplication::arguments().mid(1));
                         QApplication::quit();
                       }};
  // In development the dev server's address is also the page's app origin, so AppPage keeps
  // navigation on that server.
  const QUrl start = development ? QUrl{settings.dev_server_url} : asset_entry_url();
  AppPage page{&profile, bridge, client_settings_json(settings), start};
  window.setPage(&page);
  QObject::connect(&instance, &SingleInstance::activation_requested, &window, [&window] { show_in_front(window); });

  window.load(start);
  window.show();
  const int status = QApplication::exec();
  return status;
}

}  // namespace

// A failed settings parse prints its own message and then kFailure's line as well; an exception
// escaping run prints kStartFailure with its text and returns 1.
int main(int argc, char** argv) {
  try {
    const int status = run(argc, argv);
    if (status != 0) std::fprintf(stderr, "%s\n", identity::kStartFailure);
    return status;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s: %s\n", identity::kStartFailure, failure.what());
  }
  return 1;
}

// The desktop program: one window showing the Veridraft client.
#include <QApplication>
#include <QCommandLineParser>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char** argv) {
  QApplication app{argc, argv};
  QApplication::setApplicationName("Veridraft");
  QApplication::setOrganizationDomain("com.veridraft.desktop");

  QCommandLineParser parser;
  parser.addHelpOption();
  // The backend address comes from --backend, otherwise from the VERIDRAFT_BACKEND_URL environment
  // variable, otherwise from the local default.
  const QCommandLineOption backend{"backend", "Address of veridraft-server", "url",
                                   qEnvironmentVariable("VERIDRAFT_BACKEND_URL", "http://127.0.0.1:8080")};
  parser.addOption(backend);
  // process() prints help and exits for --help, and exits with an error on an unknown option.
  parser.process(app);

  QWebEngineView window;
  window.setObjectName("main");
  window.setWindowTitle(QString::fromUtf8("베리드래프트 — 한국형 건설 도면 마크업·협업 플랫폼"));
  window.setMinimumSize(800, 600);
  window.resize(1400, 900);
  window.load(QUrl{parser.value(backend)});
  window.show();
  const int status = QApplication::exec();
  // A non-zero status from the event loop is reported on stderr and returned as the process's own
  // exit status.
  if (status != 0) std::fputs("error while running Veridraft\n", stderr);
  return status;
}

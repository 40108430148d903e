/*
 * Checks AssetServer against the embedded fixture site. It tests which entry a request path
 * resolves to and when it falls back to the entry page. It checks that bodies match the fixture
 * files byte for byte, with a content type chosen by extension, and that HTML pages gain the
 * policy as a meta element. It also checks that an entry which fails to decompress is refused. The
 * last test installs AssetSchemeHandler on a QWebEngineProfile and loads a client route, so
 * resolution, fallback and the policy run through a real page; every test builds its own server,
 * so nothing is shared between them.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "assets/asset_scheme.hpp"
#include "assets/asset_server.hpp"
#include "web_page_driver.hpp"

namespace veridraft::host {
namespace {

// Ends with frame-ancestors so the meta test can show that this one directive is dropped from
// pages while the rest is kept.
constexpr char kPolicy[] = "default-src 'self'; connect-src 'self' http://backend.test; frame-ancestors 'none'";

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in void functions; on
// a failed open the result is empty, so the caller's comparison fails instead.
QByteArray fixture_file(const QString& relative) {
  QFile file{QStringLiteral(VERIDRAFT_FIXTURE_SITE "/") + relative};
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
  return file.readAll();
}

// Collects the program's log lines while alive.
class LogCapture {
 public:
  // Clears lines left by an earlier capture, then installs a lambda with no captures, which
  // converts to the plain function pointer QtMessageHandler requires; that is why the lines live
  // in a function-local static rather than a member.
  LogCapture() {
    lines().clear();
    previous_ = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { lines().push_back(text); });
  }
  // Puts back whichever handler was active before, so logging after the capture goes where it went
  // before.
  ~LogCapture() { qInstallMessageHandler(previous_); }
  static std::vector<QString>& lines() {
    static std::vector<QString> captured;
    return captured;
  }

 private:
  QtMessageHandler previous_;
};

// One row of the path table: the request, the entry expected to be served, and whether the
// fallback was taken.
struct ServeCase {
  const char* request;
  const char* served;
  bool fell_back;
};

// Lets gtest name a failing row by its request path instead of printing the struct's raw bytes.
void PrintTo(const ServeCase& c, std::ostream* out) { *out << c.request; }

class AssetServing : public ::testing::TestWithParam<ServeCase> {};

TEST_P(AssetServing, FindsTheEntryOrFallsBackToTheEntryPage) {
  const AssetServer server{embedded_assets(), kPolicy};
  // Created after the server, so only lines logged by serve() are counted.
  LogCapture log;
  const auto served = server.serve(GetParam().request);
  ASSERT_TRUE(served);
  EXPECT_EQ(served->path, GetParam().served);
  EXPECT_EQ(served->fell_back, GetParam().fell_back);
  // A fallback must log exactly this line once, and a resolved path must log it zero times; for
  // example /assets/gone-123.js expects one line naming /assets/gone-123.js.
  const QString fallback_line =
      QStringLiteral("Asset `%1` not found; fallback to index.html").arg(QString::fromUtf8(GetParam().request));
  EXPECT_EQ(std::count(LogCapture::lines().begin(), LogCapture::lines().end(), fallback_line),
            GetParam().fell_back ? 1 : 0);
}

// A folder path with or without its trailing slash, or without the .html suffix, resolves to that
// folder's index.html; unknown routes and missing assets alike fall back to /index.html.
INSTANTIATE_TEST_SUITE_P(Paths, AssetServing,
                         ::testing::Values(ServeCase{"/", "/index.html", false},
                                           ServeCase{"/index.html", "/index.html", false},
                                           ServeCase{"/assets/app-abc123.js", "/assets/app-abc123.js", false},
                                           ServeCase{"/help", "/help/index.html", false},
                                           ServeCase{"/help/", "/help/index.html", false},
                                           ServeCase{"/help/index", "/help/index.html", false},
                                           ServeCase{"/projects/1/sheets/2", "/index.html", true},
                                           ServeCase{"/assets/gone-123.js", "/index.html", true}),
                         [](const ::testing::TestParamInfo<ServeCase>& info) {
                           // Builds the test name from the path, with each non-alphanumeric
                           // character turned into '_': /projects/1/sheets/2 gives
                           // path_projects_1_sheets_2, and / gives path_.
                           std::string name = info.param.request;
                           for (char& c : name) {
                             // The cast keeps std::isalnum defined for bytes above 127, which are
                             // negative where char is signed.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return "path" + name;
                         });

TEST(AssetServer, ServesTheOriginalBytesTypedByExtension) {
  const AssetServer server{embedded_assets(), kPolicy};
  const auto script = server.serve("/assets/app-abc123.js");
  ASSERT_TRUE(script);
  // Compared with the file on disk, so the embedded copy must come back out as identical bytes.
  EXPECT_EQ(script->body, fixture_file(QStringLiteral("assets/app-abc123.js")));
  EXPECT_EQ(script->content_type, "text/javascript; charset=utf-8");
  const auto wasm = server.serve("/assets/engine-x.wasm");
  ASSERT_TRUE(wasm);
  EXPECT_EQ(wasm->body, fixture_file(QStringLiteral("assets/engine-x.wasm")));
  EXPECT_EQ(wasm->content_type, "application/wasm");
}

TEST(AssetServer, PagesCarryThePolicyRightAfterTheHeadTag) {
  const AssetServer server{embedded_assets(), kPolicy};
  const auto page = server.serve("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->content_type, "text/html; charset=utf-8");
  // The meta element must directly follow <head>, so the expected text starts with the tag itself.
  const QByteArray meta =
      "<head><meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'; connect-src 'self' "
      "http://backend.test\">";
  // frame-ancestors has no effect in a meta element and is left out there.
  EXPECT_TRUE(page->body.contains(meta)) << page->body.toStdString();
  // Scripts and styles are not HTML pages and get no meta element.
  EXPECT_FALSE(server.serve("/assets/app-abc123.js")->body.contains("Content-Security-Policy"));
}

TEST(AssetServer, ACorruptEntryIsNotServed) {
  // Holds bytes that are not brotli, so decompress gives nothing for it.
  const EmbeddedAsset broken{"/index.html", "not brotli at all", 40};
  EXPECT_FALSE(decompress(broken));
  // With the entry page itself broken there is nothing to fall back to, so serve returns empty as
  // well.
  const EmbeddedAsset table[] = {broken};
  EXPECT_FALSE(AssetServer(table, kPolicy).serve("/index.html"));
}

// Through Chromium: the scheme serves module scripts, a client route reloads into the entry page,
// and the policy blocks inline script.
TEST(AssetScheme, AClientRouteLoadsTheEntryPageUnderThePolicy) {
  // A policy naming script-src, so that the inline script injected below is blocked under it.
  const AssetServer server{embedded_assets(), "default-src 'self'; script-src 'self'; object-src 'none'"};
  QWebEngineProfile profile;
  // Declared before the profile, the handler is destroyed after it, so the profile never holds a
  // dangling handler.
  AssetSchemeHandler handler{server};
  profile.installUrlSchemeHandler(kAssetScheme, &handler);
  QWebEnginePage page{&profile};

  // No entry exists for /projects/42, so the server falls back to the entry page; the wait below
  // shows that its script has run.
  ASSERT_TRUE(testing::load(page, QUrl{QStringLiteral("veridraft://app/projects/42")}));
  ASSERT_TRUE(testing::wait_until(
      [&] { return testing::evaluate(page, QStringLiteral("window.fixtureLoaded === true")).toBool(); }));
  EXPECT_EQ(testing::evaluate(page, QStringLiteral("document.getElementById('root').textContent")).toString(),
            QStringLiteral("fixture entry"));

  // The trailing 0 makes the evaluated value a plain number rather than the appended element.
  testing::evaluate(
      page, QStringLiteral("const s = document.createElement('script'); s.textContent = 'window.inlineRan = true';"
                           "document.head.appendChild(s); 0"));
  // Waits for a recorded violation before checking inlineRan, since a check made right after
  // appending could pass before the browser had acted.
  ASSERT_TRUE(testing::wait_until(
      [&] { return testing::evaluate(page, QStringLiteral("window.policyViolations.length > 0")).toBool(); }));
  EXPECT_FALSE(testing::evaluate(page, QStringLiteral("window.inlineRan === true")).toBool());
  // The policy names only script-src, which the browser applies to script elements in place of
  // script-src-elem, the directive reported.
  EXPECT_EQ(testing::evaluate(page, QStringLiteral("window.policyViolations[0]")).toString(),
            QStringLiteral("script-src-elem"));
}

}  // namespace
}  // namespace veridraft::host

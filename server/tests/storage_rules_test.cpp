/*
 * Pins the storage layer's input rules with table-driven cases. Object paths are checked segment
 * by segment and by total byte length, and URL-decoded first so encoded dots are judged as real
 * dots. Uploads are classified by their leading bytes, and the stored content type is settled from
 * those bytes together with the client's declaration. Multipart bodies are split into views over
 * the original buffer, and signed tokens tie a grant direction, scope, path and expiry to a
 * secret. The gated-path helpers recognise drawing files, their quarantine copies and sheet
 * thumbnails purely from the path's shape.
 */
#include <gtest/gtest.h>

#include <string>

#include "storage/content_sniffing.hpp"
#include "storage/gated_paths.hpp"
#include "storage/multipart.hpp"
#include "storage/object_path.hpp"
#include "storage/signed_urls.hpp"

namespace veridraft::storage {
namespace {

TEST(ObjectPath, AcceptsProjectPathsAndRefusesEscapes) {
  struct Case {
    std::string path;
    bool ok;
  };
  // The limits these cases fix are as follows. A 255-byte segment passes and 256 fails. The last
  // case keeps every segment under 255 (200+200+200+200+224 plus four slashes is 1028 bytes), so
  // only the total-length rule can refuse it. Control bytes and malformed UTF-8 are refused too.
  const Case cases[] = {
      {"0b7c8a9e-1111-4222-8333-944445555666/sheet__v1.pdf", true},
      {"p/thumb_s.jpg", true},
      {"p/도면 A-101 (rev 2).pdf", true},
      {"p/a..b.pdf", true},  // dots inside a name are fine
      {"", false},
      {"/etc/passwd", false},
      {"p/../other/x.pdf", false},
      {"..", false},
      {"p/./x", false},
      {"p//x", false},
      {"p/x/", false},
      {"p\\..\\x", false},
      {std::string{"p/x\0y", 5}, false},
      {"p/x\ny", false},
      {"p/\xC0\xAF", false},  // overlong "/"
      {"p/\xFF", false},
      {"p/" + std::string(255, 'a'), true},
      {"p/" + std::string(256, 'a'), false},
      {std::string(4, 'a') + "/" + std::string(250, 'b') + "/" + std::string(250, 'c') + "/" + std::string(250, 'd') +
           "/" + std::string(270, 'e'),
       false},  // over 1024 bytes in all (and a long segment)
      {std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(200, 'c') + "/" + std::string(200, 'd') +
           "/" + std::string(224, 'e'),
       false},  // 1028 bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(!object_path_problem(c.path).has_value(), c.ok) << c.path.substr(0, 60);
  }
  // Unlike object paths, a prefix may be empty or end with a slash ("p/x/" fails as a path), yet a
  // leading slash or a ".." segment is still refused.
  EXPECT_FALSE(prefix_problem("").has_value());
  EXPECT_FALSE(prefix_problem("p/").has_value());
  EXPECT_TRUE(prefix_problem("/").has_value());
  EXPECT_TRUE(prefix_problem("../p").has_value());
}

TEST(ObjectPath, DecodesUrlEscapesOnly) {
  // Only %XX escapes are decoded; "+" stays a plus sign because this is a path, not a form-encoded
  // field.
  EXPECT_EQ(decode_url_path("/object/p/a%20b+c.pdf"), "/object/p/a b+c.pdf");
  EXPECT_EQ(decode_url_path("p/%EB%8F%84"), "p/\xEB\x8F\x84");
  EXPECT_EQ(decode_url_path("p/%2e%2e/x"), "p/../x");  // validated after decoding
  // A non-hex digit, or an escape cut short by the end of the string, makes the whole path
  // undecodable rather than passing the text through.
  EXPECT_FALSE(decode_url_path("p/%zz").has_value());
  EXPECT_FALSE(decode_url_path("p/%4").has_value());
  // first_segment returns the text before the first slash.
  EXPECT_EQ(first_segment("proj/x/y.pdf"), "proj");
}

TEST(ContentSniffing, RecognisesKindsByTheirFirstBytes) {
  struct Case {
    std::string head;
    FileKind kind;
  };
  // Each kind needs its full signature at the very start. "%PD" is too short, a marker later in an
  // HTML body is ignored, and a RIFF container counts only with the WEBP form type. Text formats
  // tolerate leading whitespace, CRLF endings and, for DXF, a comment group first. The DXF group
  // code must be exactly 0 and the word exactly SECTION.
  const Case cases[] = {
      {"%PDF-1.7\n%\xE2\xE3", FileKind::pdf},
      {"\xFF\xD8\xFF\xE0\x00\x10JFIF", FileKind::jpeg},
      {std::string{"\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16}, FileKind::png},
      {std::string{"RIFF\x24\x00\x00\x00WEBPVP8 ", 16}, FileKind::webp},
      {"ISO-10303-21;\nHEADER;", FileKind::ifc},
      {"\xEF\xBB\xBF  ISO-10303-21;\r\n", FileKind::ifc},
      {"0\nSECTION\n2\nHEADER\n", FileKind::dxf},
      {"  0\r\nSECTION\r\n  2\r\nENTITIES\r\n", FileKind::dxf},
      {"999\nmade by hand\n0\nSECTION\n", FileKind::dxf},
      {std::string{"AutoCAD Binary DXF\r\n\x1A\0rest", 26}, FileKind::dxf},
      {"MZ\x90\x00\x03\x00\x00\x00", FileKind::unknown},  // a Windows executable
      {"\x7F"
       "ELF\x02\x01\x01",
       FileKind::unknown},
      {"<html><body>%PDF-</body></html>", FileKind::unknown},
      {std::string{"RIFF\x24\x00\x00\x00WAVEfmt ", 16}, FileKind::unknown},
      {"0\nSECTIONS\n", FileKind::unknown},
      {"10\nSECTION\n", FileKind::unknown},
      {"%PD", FileKind::unknown},
      {"", FileKind::unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(sniff_kind(c.head), c.kind) << c.head;
}

TEST(ContentSniffing, StoredTypeMustAgreeWithTheBytes) {
  const std::string pdf = "%PDF-1.4\n";
  const std::string png{"\x89PNG\r\n\x1A\n", 8};
  const std::string exe = "MZ\x90\x00";
  struct Case {
    std::string declared;
    std::string head;
    std::string stored;  // empty: refused
  };
  // Parameters after ";" and letter case are dropped from the declaration. A generic declaration
  // (octet-stream, the text/plain default, or none) yields to the sniffed kind. A specific type
  // that contradicts the bytes is refused. When the bytes match no kind, a declared sniffable type
  // is refused, text/csv is kept, and a declaration containing CR/LF falls back to octet-stream.
  const Case cases[] = {
      {"application/pdf", pdf, "application/pdf"},
      {"Application/PDF; charset=binary", pdf, "application/pdf"},
      {"application/octet-stream", pdf, "application/pdf"},
      {"text/plain;charset=UTF-8", png, "image/png"},  // the client library's default for raw bodies
      {"", png, "image/png"},
      {"image/jpeg", png, ""},
      {"application/pdf", exe, ""},
      {"image/png", exe, ""},
      {"application/octet-stream", exe, "application/octet-stream"},
      {"text/csv", "a,b\r\n", "text/csv"},
      {"text/html\r\nX-Injected: 1", "<b>", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    const auto decision = settle_content_type(c.declared, c.head);
    // Refusal and acceptance are exclusive: exactly one of problem and content_type may be filled.
    if (c.stored.empty()) {
      EXPECT_FALSE(decision.problem.empty()) << c.declared;
      EXPECT_TRUE(decision.content_type.empty());
    } else {
      EXPECT_EQ(decision.content_type, c.stored) << c.declared;
      EXPECT_TRUE(decision.problem.empty()) << decision.problem;
    }
  }
  // The refusal text names what the bytes really are, so the caller learns why the JPEG
  // declaration failed.
  EXPECT_NE(settle_content_type("image/jpeg", png).problem.find("a PNG image"), std::string::npos);
}

TEST(Multipart, SplitsTheFormTheClientLibrarySends) {
  // A text field is followed by a file part with an empty name. Inside the data, a line starting
  // with "--" must not end the part, because it does not match the boundary.
  const std::string body =
      "--XyZ\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\nContent-Type: application/pdf\r\n\r\n"
      "%PDF-1.4\r\n--XyW is not the boundary\r\n"
      "--XyZ--\r\n";
  // The boundary parameter is found regardless of the media type's letter case and with or without
  // quotes.
  ASSERT_EQ(multipart_boundary("multipart/form-data; boundary=XyZ"), "XyZ");
  ASSERT_EQ(multipart_boundary("Multipart/Form-Data; boundary=\"XyZ\""), "XyZ");
  EXPECT_FALSE(multipart_boundary("application/pdf").has_value());
  const auto parts = parse_multipart(body, "XyZ");
  ASSERT_TRUE(parts.has_value());
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].name, "cacheControl");
  EXPECT_EQ((*parts)[0].data, "3600");
  EXPECT_EQ((*parts)[1].name, "");
  EXPECT_EQ((*parts)[1].filename, "blob");
  EXPECT_EQ((*parts)[1].content_type, "application/pdf");
  // The CRLF before the next delimiter belongs to the delimiter and is trimmed, while the CRLF
  // inside the data stays.
  EXPECT_EQ((*parts)[1].data, "%PDF-1.4\r\n--XyW is not the boundary");
  // The data is a view into the body, not a copy.
  EXPECT_GE((*parts)[1].data.data(), body.data());
  EXPECT_LT((*parts)[1].data.data(), body.data() + body.size());

  // A part with no closing boundary, or a body with no opening one, fails the whole parse instead
  // of returning partial parts.
  EXPECT_FALSE(parse_multipart("--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nno end", "XyZ"));
  EXPECT_FALSE(parse_multipart("no boundary at all", "XyZ"));
}

TEST(SignedUrls, TokensGrantOneObjectOneWayUntilTheyExpire) {
  const UrlSigner signer{"server secret"};
  const std::int64_t now = 1'800'000'000;
  // The token covers the scope, path, upsert flag and owner passed here, and expires at now + 60.
  const std::string download = signer.sign(Grant::download, {"drawings", "p/a.pdf", false, {}}, now + 60);
  EXPECT_TRUE(signer.verify(download, Grant::download, "drawings", "p/a.pdf", now).has_value());
  // One second past the 60-second lifetime, the token is rejected.
  EXPECT_FALSE(signer.verify(download, Grant::download, "drawings", "p/a.pdf", now + 61).has_value());
  // Changing the path, the grant direction or the secret each invalidates the token, so it cannot
  // be replayed for another object or turned into an upload.
  EXPECT_FALSE(signer.verify(download, Grant::download, "drawings", "p/b.pdf", now).has_value());
  EXPECT_FALSE(signer.verify(download, Grant::upload, "drawings", "p/a.pdf", now).has_value());
  EXPECT_FALSE(UrlSigner{"other secret"}.verify(download, Grant::download, "drawings", "p/a.pdf", now).has_value());

  const std::string upload = signer.sign(Grant::upload, {"drawings", "q/x.pdf", true, "user-1"}, now + 60);
  const auto granted = signer.verify(upload, Grant::upload, "drawings", "q/x.pdf", now);
  ASSERT_TRUE(granted.has_value());
  EXPECT_TRUE(granted->upsert);
  EXPECT_EQ(granted->owner, "user-1");
  std::string forged = upload;
  // The middle character is swapped between A and B so it always changes, and the signature check
  // must then fail.
  forged[forged.size() / 2] = forged[forged.size() / 2] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(signer.verify(forged, Grant::upload, "drawings", "q/x.pdf", now).has_value());
}

TEST(GatedPaths, KnowsDrawingFilesThumbnailsAndQuarantine) {
  const std::string project = "0b7c8a9e-1111-4222-8333-944445555666";
  const std::string sheet = "1c8d9b0f-2222-4333-8444-a55556666777";
  struct Case {
    std::string path;
    bool gate_only;
    bool thumbnail;
  };
  // A gated drawing file is <project>/<sheet>__v<digits>.pdf directly under the project,
  // optionally under quarantine/. The version needs at least one digit and nothing after it. A
  // thumbnail must be <project>/thumb_<sheet-shaped id>.jpg, so thumb_x, .png and a non-project
  // first segment all fail.
  const Case cases[] = {
      {project + "/" + sheet + "__v1.pdf", true, false},
      {project + "/" + sheet + "__v12.pdf", true, false},
      {"quarantine/" + project + "/" + sheet + "__v1.pdf", true, false},
      {project + "/" + sheet + "__v.pdf", false, false},
      {project + "/" + sheet + "__v1x.pdf", false, false},
      {project + "/notes__v1.pdf", false, false},
      {project + "/sub/" + sheet + "__v1.pdf", false, false},
      {project + "/thumb_" + sheet + ".jpg", false, true},
      {project + "/thumb_" + sheet + ".png", false, false},
      {project + "/thumb_x.jpg", false, false},
      {"elsewhere/thumb_" + sheet + ".jpg", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written_only_by_gate(c.path), c.gate_only) << c.path;
    EXPECT_EQ(is_sheet_thumbnail(c.path), c.thumbnail) << c.path;
    // A drawing file names its sheet (whose lock keeps it); nothing else does.
    const bool drawing = c.gate_only && !c.path.starts_with("quarantine/");
    EXPECT_EQ(drawing_sheet(c.path), drawing ? std::string_view{sheet} : std::string_view{}) << c.path;
  }
}

}  // namespace
}  // namespace veridraft::storage

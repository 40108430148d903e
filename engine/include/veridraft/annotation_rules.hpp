#pragma once
// Classification and ordering rules for annotations, shared by the editor's lists, the exports and
// the server so that all of them name, group and stack a markup the same way.
// Every function here is pure: plain values in, plain values out; safe from any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veridraft {

// The facts about one annotation that the classification rules read. Absent members are empty.
struct AnnotationFacts {
  std::string type;                    // "rect", "measurement", …
  std::string layer;                   // as stored (may be blank)
  std::string subject;                 // as stored (may be blank)
  std::string source;                  // "user" | "ai" | ""
  std::string geometry_type;           // "rect" | "ellipse" | "polygon" | "line" | "point" | ""
  std::string measurement_type;        // payload.measurement.type: "area" | "length" | "count" | ""
  bool payload_has_symbol = false;     // payload carries `symbolId` or `symbol`
  bool payload_has_author_id = false;  // payload carries `authorId`
};

inline constexpr std::string_view kBaseLayer = "기본";
inline constexpr std::string_view kFirstFileId = "f0";

// The opened file an annotation belongs to: its file id, or the first file "f0" when absent.
std::string_view annotation_file_id(std::string_view file_id) noexcept;

// The layer an annotation belongs to: its trimmed layer, or the base layer when absent or blank.
std::string annotation_layer(std::string_view layer);

// How lists, legends, take-off rows and exports name a markup.
enum class DisplayKind {
  rect,
  area,
  length,
  count,
  dimension,
  text,
  ai,
  symbol,
  cloud,
  callout,
  arrow,
  highlight,
  oval,
  polyline,
  other,
};

// The display kind of an annotation: "symbol" for a symbol payload, else by type, stored
// measurement type and geometry.
DisplayKind display_kind_of(const AnnotationFacts& facts) noexcept;

std::string_view display_kind_name(DisplayKind kind) noexcept;   // "rect", "area", …
std::string_view display_kind_label(DisplayKind kind) noexcept;  // "사각형", "측정-면적", …
std::string_view default_subject(DisplayKind kind) noexcept;     // "주석", "측정", "카운트", "AI", "심볼"

// The same rules by kind name, as the client's lists exchange them: the name of the facts' kind;
// the label ("기타") and default subject ("주석") of a name, those of "other" for an unknown name.
std::string_view display_kind(const AnnotationFacts& facts) noexcept;
std::string_view display_kind_label(std::string_view kind) noexcept;
std::string_view default_subject(std::string_view kind) noexcept;

// The take-off subject: the trimmed subject when not blank, else the default of its display kind.
std::string annotation_subject(const AnnotationFacts& facts);
std::string annotation_subject(std::string_view subject, DisplayKind kind);

// Who a markup comes from: a collaborator ("collab": payload `authorId`, source not "ai"), the AI
// ("ai": source "ai" or type "ai-suggestion"), else the user.
enum class SourceClass { user, ai, collab };

SourceClass source_class_of(const AnnotationFacts& facts) noexcept;
std::string_view source_class_name(SourceClass source) noexcept;   // "user", "ai", "collab"
std::string_view source_class_label(SourceClass source) noexcept;  // "사용자", "AI", "협업"
std::string_view source_class_color(SourceClass source) noexcept;  // "#3B82F6", "#8B5CF6", "#22C55E"

// The same by name; an unknown name reads as "user".
std::string_view source_class(const AnnotationFacts& facts) noexcept;
std::string_view source_class_label(std::string_view name) noexcept;
std::string_view source_class_color(std::string_view name) noexcept;

// Lifecycle status labels ("활성", …); the value itself for an unknown status.
std::string_view lifecycle_status_label(std::string_view status) noexcept;

struct ReviewStatusInfo {
  std::string_view value;
  std::string_view label;  // Korean; written into take-off rows and their CSV, a file format
  std::string_view color;  // empty for "none"
  double fill_alpha;
  std::string_view theme_variable;  // empty for "none"
};

// The review statuses in their fixed order, "none" first.
const std::array<ReviewStatusInfo, 7>& review_statuses();

// The row of a review status; "none" for an absent or unknown value.
const ReviewStatusInfo& review_status_info(std::string_view value) noexcept;

// True when the status is present, not "none" and has a colour (it then overrides markup colours).
bool review_status_visible(std::string_view value);

// Milliseconds since the epoch of an ISO-8601 timestamp ("2024-05-01", "2024-05-01T10:20:30.5Z",
// "…+09:00"); a time without an offset is read as UTC. Nothing when the text is not such a timestamp.
std::optional<double> parse_timestamp_ms(std::string_view text);

// The stacking key of one annotation: `zOrder` (not finite = 0), `createdAt`, `id`.
struct OrderKey {
  double z_order = 0;
  std::string created_at;
  std::string id;
};

// The drawing order: zOrder ascending, then createdAt ascending (unparsable = 0), then id by
// UTF-16 code units. Returns the indices of `keys` in that order (stable for full ties).
std::vector<std::uint32_t> annotation_order(const std::vector<OrderKey>& keys);

}  // namespace veridraft

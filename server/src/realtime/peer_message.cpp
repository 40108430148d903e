/*
 * Converts PeerMessage to and from JSON text, and splits long texts into NOTIFY-sized pieces that
 * PieceAssembler joins again. encode writes kind, origin and seq plus the fields that belong to
 * the kind. decode reads leniently: missing or mistyped fields become empty or zero, and only
 * unparsable JSON, an unknown kind, an empty origin or an unknown change type reject the message.
 * split_for_notify puts a '#' header line on each piece, and PieceAssembler::add passes any text
 * not starting with '#' straight through, as for the serialized JSON objects that encode produces.
 */
#include "realtime/peer_message.hpp"

#include <boost/json.hpp>

#include <array>
#include <charconv>
#include <utility>

namespace veridraft::realtime {
namespace json = boost::json;

namespace {

using Kind = PeerMessage::Kind;

// Both lookups are linear. name_of returns an empty name for a value not listed, which decode
// would then reject as an unknown kind.
constexpr std::array<std::pair<Kind, std::string_view>, 8> kKindNames{{
    {Kind::broadcast, "broadcast"},
    {Kind::track, "track"},
    {Kind::untrack, "untrack"},
    {Kind::state, "state"},
    {Kind::sync, "sync"},
    {Kind::alive, "alive"},
    {Kind::bye, "bye"},
    {Kind::change, "change"},
}};

// Row changes use the SQL verbs, so remove is written as "DELETE".
constexpr std::array<std::pair<api::RowChange::Kind, std::string_view>, 3> kChangeNames{{
    {api::RowChange::Kind::insert, "INSERT"},
    {api::RowChange::Kind::update, "UPDATE"},
    {api::RowChange::Kind::remove, "DELETE"},
}};

template <class Enum, std::size_t N>
std::string_view name_of(const std::array<std::pair<Enum, std::string_view>, N>& names, Enum value) {
  for (const auto& [each, name] : names) {
    if (each == value) return name;
  }
  return {};
}

template <class Enum, std::size_t N>
std::optional<Enum> value_of(const std::array<std::pair<Enum, std::string_view>, N>& names, std::string_view name) {
  for (const auto& [each, text] : names) {
    if (text == name) return each;
  }
  return std::nullopt;
}

std::string text(const json::object& object, std::string_view key) {
  const auto* value = object.if_contains(key);
  return value && value->is_string() ? std::string{value->as_string()} : std::string{};
}

// A missing, negative or non-integer value yields 0, the same as an absent seq.
std::uint64_t number(const json::object& object, std::string_view key) {
  const auto* value = object.if_contains(key);
  if (!value) return 0;
  if (value->is_uint64()) return value->as_uint64();
  if (value->is_int64() && value->as_int64() >= 0) return static_cast<std::uint64_t>(value->as_int64());
  return 0;
}

json::object object_at(const json::object& object, std::string_view key) {
  const auto* value = object.if_contains(key);
  return value && value->is_object() ? value->as_object() : json::object{};
}

json::object presence_json(const PeerPresence& presence) {
  return {{"topic", presence.topic}, {"session", presence.session}, {"key", presence.key}, {"meta", presence.meta}};
}

// Parses "<origin> <seq> <index>/<count>" after the '#'.
struct PieceHeader {
  std::string_view origin;
  std::uint64_t seq = 0;
  std::size_t index = 0;
  std::size_t count = 0;
};

// The whole text must be consumed, so "12x" and "" are rejected, and a leading '-' fails for the
// unsigned fields.
template <class Number>
bool parse_number(std::string_view text, Number& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc{} && end == text.data() + text.size();
}

// Example: "abc 7 2/5" gives origin "abc", seq 7, index 2 and count 5; the origin view points into
// the notification.
std::optional<PieceHeader> parse_header(std::string_view line) {
  const auto space = line.find(' ');
  const auto second = line.find(' ', space + 1);
  const auto slash = line.find('/', second + 1);
  if (space == std::string_view::npos || second == std::string_view::npos || slash == std::string_view::npos) {
    return std::nullopt;
  }
  PieceHeader header;
  header.origin = line.substr(0, space);
  if (!parse_number(line.substr(space + 1, second - space - 1), header.seq) ||
      !parse_number(line.substr(second + 1, slash - second - 1), header.index) ||
      !parse_number(line.substr(slash + 1), header.count) || header.count == 0 || header.index >= header.count) {
    return std::nullopt;
  }
  return header;
}

// UTF-8 continuation bytes have the top bits 10, i.e. 0x80 to 0xBF.
bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string encode(const PeerMessage& message) {
  json::object out{{"kind", name_of(kKindNames, message.kind)}, {"origin", message.origin}, {"seq", message.seq}};
  switch (message.kind) {
    case Kind::broadcast:
      out["topic"] = message.topic;
      out["payload"] = message.payload;
      break;
    case Kind::track:
      out["topic"] = message.topic;
      out["session"] = message.session;
      out["key"] = message.key;
      out["meta"] = message.payload;
      break;
    case Kind::untrack:
      out["topic"] = message.topic;
      out["session"] = message.session;
      break;
    case Kind::state: {
      json::array list;
      for (const auto& presence : message.presences) list.push_back(presence_json(presence));
      out["presences"] = std::move(list);
      break;
    }
    case Kind::change: {
      json::array ids;
      for (const auto& id : message.change.ids) ids.push_back(json::string{id});
      out["table"] = message.change.table;
      out["type"] = name_of(kChangeNames, message.change.kind);
      out["ids"] = std::move(ids);
      if (!message.change.removed_rows.empty()) {
        json::object removed;
        for (const auto& [id, cells] : message.change.removed_rows) {
          json::object row;
          // Null cells are written as JSON null; decode turns every non-string cell back into an
          // empty optional.
          for (const auto& [column, cell] : cells) row[column] = cell ? json::value(*cell) : json::value(nullptr);
          removed[id] = std::move(row);
        }
        out["removed"] = std::move(removed);
      }
      break;
    }
    case Kind::sync:
    case Kind::alive:
    case Kind::bye:
      break;
  }
  return json::serialize(out);
}

std::optional<PeerMessage> decode_peer_message(std::string_view text_in) {
  json::error_code error;
  // The error_code overload reports bad JSON without throwing.
  const auto parsed = json::parse(text_in, error);
  if (error || !parsed.is_object()) return std::nullopt;
  const auto& object = parsed.as_object();
  const auto kind = value_of(kKindNames, text(object, "kind"));
  PeerMessage message;
  message.origin = text(object, "origin");
  if (!kind || message.origin.empty()) return std::nullopt;
  message.kind = *kind;
  message.seq = number(object, "seq");
  message.topic = text(object, "topic");
  // session is read for every kind and stays 0 where it was not written.
  message.session = number(object, "session");
  message.key = text(object, "key");
  switch (message.kind) {
    case Kind::broadcast:
      // A broadcast payload may be any JSON value and is kept as is.
      if (const auto* payload = object.if_contains("payload")) message.payload = *payload;
      break;
    case Kind::track:
      message.payload = object_at(object, "meta");
      break;
    case Kind::state:
      if (const auto* list = object.if_contains("presences"); list && list->is_array()) {
        for (const auto& item : list->as_array()) {
          // Non-object entries are skipped and the other presences are kept.
          if (!item.is_object()) continue;
          const auto& entry = item.as_object();
          message.presences.push_back(
              {text(entry, "topic"), number(entry, "session"), text(entry, "key"), object_at(entry, "meta")});
        }
      }
      break;
    case Kind::change: {
      const auto type = value_of(kChangeNames, text(object, "type"));
      // An unknown or missing type rejects the whole message, unlike other bad fields.
      if (!type) return std::nullopt;
      message.change.table = text(object, "table");
      message.change.kind = *type;
      if (const auto* ids = object.if_contains("ids"); ids && ids->is_array()) {
        for (const auto& id : ids->as_array()) {
          if (id.is_string()) message.change.ids.emplace_back(id.as_string());
        }
      }
      if (const auto* removed = object.if_contains("removed"); removed && removed->is_object()) {
        for (const auto& [id, row] : removed->as_object()) {
          if (!row.is_object()) continue;
          auto& cells = message.change.removed_rows[std::string{id}];
          for (const auto& [column, cell] : row.as_object()) {
            cells[std::string{column}] =
                cell.is_string() ? std::optional<std::string>{std::string{cell.as_string()}} : std::nullopt;
          }
        }
      }
      break;
    }
    case Kind::untrack:
    case Kind::sync:
    case Kind::alive:
    case Kind::bye:
      break;
  }
  return message;
}

std::vector<std::string> split_for_notify(const std::string& text, std::string_view origin, std::uint64_t seq,
                                          std::size_t limit) {
  // A text within the limit goes out as a single payload without a header.
  if (text.size() <= limit) return {text};
  // Every header fits in this much room ("#" origin, two numbers of at most 20 digits, count).
  const std::size_t header_room = 1 + origin.size() + 1 + 20 + 1 + 20 + 1 + 20 + 1;
  // The floor of 4 lets a slice hold a whole UTF-8 sequence of up to 4 bytes, so the back-off
  // below can find a lead byte.
  const std::size_t room = limit > header_room + 4 ? limit - header_room : 4;
  std::vector<std::string_view> slices;
  std::string_view rest{text};
  while (!rest.empty()) {
    std::size_t cut = std::min(room, rest.size());
    // Never split a UTF-8 sequence: PostgreSQL refuses invalid text.
    while (cut < rest.size() && cut > 0 && is_continuation(rest[cut])) --cut;
    // If no lead byte lies within room, the slice is cut at room anyway so the loop always
    // advances.
    if (cut == 0) cut = std::min(room, rest.size());
    slices.push_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
  }
  std::vector<std::string> pieces;
  pieces.reserve(slices.size());
  // All slices are cut first because every header carries the total count.
  for (std::size_t i = 0; i < slices.size(); ++i) {
    std::string piece = "#" + std::string{origin} + " " + std::to_string(seq) + " " + std::to_string(i) + "/" +
                        std::to_string(slices.size()) + "\n";
    piece += slices[i];
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// One partial message is kept per origin. Index 0 starts or replaces it, and each later piece must
// match its seq, count and next expected index, or the partial is dropped.
std::optional<std::string> PieceAssembler::add(std::string_view notification) {
  if (!notification.starts_with('#')) return std::string{notification};
  const auto newline = notification.find('\n');
  if (newline == std::string_view::npos) return std::nullopt;
  const auto header = parse_header(notification.substr(1, newline - 1));
  if (!header) return std::nullopt;
  const auto body = notification.substr(newline + 1);
  auto found = partials_.find(header->origin);
  if (header->index == 0) {
    if (found == partials_.end()) found = partials_.emplace(std::string{header->origin}, Partial{}).first;
    found->second = Partial{header->seq, 0, header->count, {}};
  } else if (found == partials_.end() || found->second.seq != header->seq || found->second.next != header->index ||
             found->second.count != header->count) {
    // A piece was missed: the message cannot be completed.
    if (found != partials_.end()) partials_.erase(found);
    return std::nullopt;
  }
  auto& partial = found->second;
  partial.text += body;
  // Example: with count 3, the third piece raises next to 3 and the joined text is returned.
  if (++partial.next < partial.count) return std::nullopt;
  std::string whole = std::move(partial.text);
  partials_.erase(found);
  return whole;
}

}  // namespace veridraft::realtime

#include "league/packet.h"

#include <charconv>

#include "base/text_rules.h"
#include "league/league_key.h"

namespace nox {
namespace {

constexpr std::string_view kFirstLine = "noxman league 1";
constexpr std::string_view kSignatureWord = "signature ";
constexpr std::string_view kEnd = "\r\n";

std::string_view kindWord(PacketKind kind) {
  return kind == PacketKind::standings ? "standings" : "table";
}

std::string inQuotes(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string rowFields(PacketKind kind, const LeagueRow& row) {
  std::string text;
  if (kind == PacketKind::table) {
    text = inQuotes(ftnAddressText(row.board)) + "," + inQuotes(row.boardName) + ",";
  }
  return text + inQuotes(row.name) + "," + inQuotes(row.date) + "," +
         inQuotes(numberText(row.score));
}

bool digitsOnly(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool isDate(std::string_view text) {
  return text.size() == 10 && text[2] == '-' && text[5] == '-' && digitsOnly(text.substr(0, 2)) &&
         digitsOnly(text.substr(3, 2)) && digitsOnly(text.substr(6));
}

bool isMonth(std::string_view text) {
  return text.size() == 7 && text[2] == '-' && digitsOnly(text.substr(0, 2)) &&
         digitsOnly(text.substr(3)) && text.substr(0, 2) >= "01" && text.substr(0, 2) <= "12";
}

// A text as the door keeps names: no control bytes, no quote, not blanks
// only, no longer than kLongestName (the blank a name may end in stays).
bool isShowable(std::string_view text) {
  return !text.empty() && makeNameSafe(text) == text;
}

// A score as number text writes it, within the player file's 32 bits.
std::optional<std::int32_t> scoreOf(std::string_view text) {
  std::string_view digits = text;
  if (digits.starts_with(' ')) {
    digits.remove_prefix(1);
  } else if (!digits.starts_with('-')) {
    return std::nullopt;
  }
  if (digits.starts_with('-')) digits.remove_prefix(1);
  if (!digitsOnly(digits) || digits.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (text.starts_with('-')) value = -value;
  if (value < INT32_MIN || value > INT32_MAX || numberText(value) != text) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// "a","b","c": exactly count quoted fields, nothing around them.
std::optional<std::vector<std::string_view>> quotedFields(std::string_view text,
                                                          std::size_t count) {
  std::vector<std::string_view> fields;
  while (fields.size() < count) {
    if (!text.starts_with('"')) return std::nullopt;
    const std::size_t close = text.find('"', 1);
    if (close == std::string_view::npos) return std::nullopt;
    fields.push_back(text.substr(1, close - 1));
    text.remove_prefix(close + 1);
    if (fields.size() < count) {
      if (!text.starts_with(',')) return std::nullopt;
      text.remove_prefix(1);
    }
  }
  if (!text.empty()) return std::nullopt;
  return fields;
}

class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  bool done() const { return text_.empty(); }
  // The next line without its CR LF; empty when there is none or it is
  // not ended by CR LF or is too long.
  std::optional<std::string_view> next() {
    const std::size_t end = text_.find(kEnd);
    if (end == std::string_view::npos || end > kLongestLine) return std::nullopt;
    const std::string_view line = text_.substr(0, end);
    text_.remove_prefix(end + kEnd.size());
    ++number_;
    return line;
  }
  // The next line's value after word and a blank.
  std::optional<std::string_view> value(std::string_view word) {
    const auto line = next();
    if (!line || !line->starts_with(word) || line->size() <= word.size() ||
        (*line)[word.size()] != ' ') {
      return std::nullopt;
    }
    return line->substr(word.size() + 1);
  }
  int number() const { return number_; }
  std::string_view rest() const { return text_; }

 private:
  std::string_view text_;
  int number_ = 0;
};

std::optional<LeagueRow> rowOf(PacketKind kind, std::string_view text, bool champion) {
  const bool table = kind == PacketKind::table;
  const auto fields = quotedFields(text, table ? 5 : 3);
  if (!fields) return std::nullopt;
  LeagueRow row;
  std::size_t i = 0;
  if (table) {
    const auto board = parseFtnAddress((*fields)[i++]);
    if (!board || ftnAddressText(*board) != (*fields)[0]) return std::nullopt;
    row.board = *board;
    row.boardName = (*fields)[i++];
    if (!isShowable(row.boardName)) return std::nullopt;
  }
  row.name = (*fields)[i++];
  row.date = (*fields)[i++];
  const auto score = scoreOf((*fields)[i]);
  const bool dated = table && champion ? isMonth(row.date) : row.date.empty() || isDate(row.date);
  if (!isShowable(row.name) || !dated || !score) return std::nullopt;
  row.score = *score;
  return row;
}

std::vector<std::string> bodyLines(const Packet& p) {
  std::vector<std::string> lines = {
      std::string(kFirstLine),
      "kind " + std::string(kindWord(p.kind)),
      "from " + ftnAddressText(p.from),
      "league " + p.league,
      "board " + p.board,
      "month " + p.month,
      "sequence " + std::to_string(p.sequence),
  };
  if (p.champion) lines.push_back("champion " + rowFields(p.kind, *p.champion));
  for (const LeagueRow& row : p.rows) lines.push_back("player " + rowFields(p.kind, row));
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append(kEnd);
  return text;
}

}  // namespace

PacketLimits limitsOf(PacketKind kind) {
  return kind == PacketKind::standings ? kStandingsLimits : kTableLimits;
}

std::vector<std::string> packetBodyLines(const Packet& packet) {
  return bodyLines(packet);
}

std::vector<std::string> signedPacketLines(const Packet& packet, const LeagueKey& key) {
  std::vector<std::string> lines = bodyLines(packet);
  const std::string signature = key.signatureText(joined(lines));
  lines.push_back(std::string(kSignatureWord) + signature);
  return lines;
}

std::optional<SignedParts> splitSignature(std::string_view bytes) {
  if (!bytes.ends_with(kEnd)) return std::nullopt;
  const std::string_view withoutEnd = bytes.substr(0, bytes.size() - kEnd.size());
  const std::size_t lineStart = withoutEnd.rfind(kEnd);
  if (lineStart == std::string_view::npos) return std::nullopt;
  const std::string_view last = withoutEnd.substr(lineStart + kEnd.size());
  if (!last.starts_with(kSignatureWord)) return std::nullopt;
  return SignedParts{bytes.substr(0, lineStart + kEnd.size()), last.substr(kSignatureWord.size())};
}

std::optional<FtnAddress> claimedSender(std::string_view body) {
  LineReader lines(body);
  if (lines.next() != kFirstLine || !lines.next()) return std::nullopt;
  const auto from = lines.value("from");
  if (!from) return std::nullopt;
  const auto address = parseFtnAddress(*from);
  if (!address || ftnAddressText(*address) != *from) return std::nullopt;
  return address;
}

std::optional<Packet> parsePacketBody(std::string_view body, PacketKind kind,
                                      std::string& problem) {
  const PacketLimits limits = limitsOf(kind);
  LineReader lines(body);
  Packet p;
  p.kind = kind;
  const auto fail = [&](const std::string& text) {
    problem = "line " + std::to_string(lines.number()) + ": " + text;
    return std::nullopt;
  };
  if (body.size() > limits.bytes) return fail("the packet is too large");
  if (lines.next() != kFirstLine) return fail("not a league packet of version 1");
  if (lines.value("kind") != kindWord(kind)) {
    return fail("not of the kind " + std::string(kindWord(kind)));
  }
  const auto from = lines.value("from");
  const auto address = from ? parseFtnAddress(*from) : std::nullopt;
  if (!address || ftnAddressText(*address) != *from) return fail("no sender's address");
  p.from = *address;
  const auto league = lines.value("league");
  if (!league || !isShowable(*league)) return fail("no league name");
  p.league = *league;
  const auto board = lines.value("board");
  if (!board || !isShowable(*board)) return fail("no board name");
  p.board = *board;
  const auto month = lines.value("month");
  if (!month || !isMonth(*month)) return fail("no month MM-YYYY");
  p.month = *month;
  const auto sequence = lines.value("sequence");
  if (!sequence || !digitsOnly(*sequence) || sequence->size() > 18) return fail("no sequence");
  std::from_chars(sequence->data(), sequence->data() + sequence->size(), p.sequence);
  // One text for each number, so that what the hub took is what was signed.
  if (std::to_string(p.sequence) != *sequence) return fail("a sequence with leading zeros");
  while (!lines.done()) {
    const auto line = lines.next();
    if (!line) return fail("a line that is too long or not ended by CR LF");
    const bool champion = line->starts_with("champion ");
    if (champion && (p.champion || !p.rows.empty())) return fail("a champion out of place");
    if (!champion && !line->starts_with("player ")) return fail("a line of no known kind");
    if (!champion && p.rows.size() == limits.rows) return fail("too many players");
    const auto row = rowOf(kind, line->substr(line->find(' ') + 1), champion);
    if (!row) return fail("a row that is not well-formed");
    if (champion) {
      p.champion = *row;
    } else {
      p.rows.push_back(*row);
    }
  }
  return p;
}

std::string monthOfDate(std::string_view date) {
  if (!isDate(date)) return {};
  return std::string(date.substr(0, 2)) + "-" + std::string(date.substr(6));
}

}  // namespace nox

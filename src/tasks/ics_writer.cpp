/*
 * Builds the text of an iCalendar file from calendar entries, one VEVENT for each entry that
 * passes the date and weekday checks. Every line goes through AppendLine, which folds it and adds
 * CRLF to the growing string. GBK text first passes through TextValue, which escapes it and turns
 * it into UTF-8, so that the folding counts the octets really written. Nothing is kept between
 * calls.
 */
#include "tasks/ics_writer.h"

#include <string>

#include "common/ini_text.h"
#include "common/text.h"
#include "tasks/day_texts.h"

// No Chinese literal here (the texts are GBK bytes).

namespace qom {
namespace {

constexpr size_t kLineOctets = 75;
constexpr std::string_view kWorkMark = "\xa3\xa8\xc9\xcf\xb0\xe0\xa3\xa9";  // （上班）

// Fills the width from the right, so short numbers get leading zeros and digits that do not fit
// are dropped: (7, 2) gives "07". n must not be negative.
std::string Digits(int n, int width) {
  std::string text(static_cast<size_t>(width), '0');
  for (int w = width - 1; w >= 0; --w, n /= 10) text[static_cast<size_t>(w)] = static_cast<char>('0' + n % 10);
  return text;
}

std::string DateValue(const CivilDate& d) { return Digits(d.year, 4) + Digits(d.month, 2) + Digits(d.day, 2); }

// GBK text as an escaped UTF-8 TEXT value; "\n" is the escaped line break,
// other control characters become blanks (as ReadICalendar reads them).
std::string TextValue(std::string_view gbk) {
  std::string escaped;
  for (size_t i = 0; i < gbk.size(); ++i) {
    const char c = gbk[i];
    // A double-byte character whole: its second byte may be a backslash.
    if (GbkCharLength(gbk, i) == 2) {
      escaped.append(gbk.substr(i, 2));
      ++i;
    } else if (c == '\\' || c == ';' || c == ',') {
      escaped += '\\';
      escaped += c;
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      escaped += ' ';
    } else {
      escaped += c;
    }
  }
  // The conversion comes last because the tests above work on GBK bytes.
  return EncodeIniText(IniEncoding::Utf8, escaped);
}

// One content line with CRLF, folded so that no line holds more than 75
// octets; a continuation starts with a blank, and a UTF-8 character is
// never cut.
void AppendLine(std::string& out, std::string_view line) {
  size_t limit = kLineOctets;
  while (line.size() > limit) {
    // line[cut] is the first octet left for the next line; while it is a UTF-8 continuation octet
    // the cut moves back. A three-octet character starting at 74 moves it from 75 to 74.
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line.substr(0, cut));
    out += "\r\n ";
    line.remove_prefix(cut);
    // The leading blank counts towards the 75: 160 ASCII octets become pieces of 75, 74 and 11.
    limit = kLineOctets - 1;
  }
  out.append(line);
  out += "\r\n";
}

}  // namespace

std::string WriteICalendar(std::span<const CalendarEntry> entries, const LocalTime& stampUtc) {
  const std::string stamp = Digits(stampUtc.year, 4) + Digits(stampUtc.month, 2) + Digits(stampUtc.day, 2) + "T" +
                            Digits(stampUtc.hour, 2) + Digits(stampUtc.minute, 2) + Digits(stampUtc.second, 2) + "Z";
  std::string out;
  AppendLine(out, "BEGIN:VCALENDAR");
  AppendLine(out, "VERSION:2.0");
  AppendLine(out, std::string("PRODID:") + kICalendarProductId);
  AppendLine(out, "CALSCALE:GREGORIAN");
  AppendLine(out, "METHOD:PUBLISH");
  for (const CalendarEntry& e : entries) {
    if (!IsValidDate(e.first) || !IsValidDate(e.last) || DayNumber(e.last) < DayNumber(e.first)) continue;
    const bool workday = e.kind == DayKind::Workday;
    const bool noBells = e.kind == DayKind::NoBells;
    if (workday && (e.weekday < kOwnWeekday || e.weekday > 6)) continue;
    const std::string first = DateValue(e.first), last = DateValue(e.last);
    const std::string_view section = workday ? kWorkdaysSection : noBells ? kNoBellsSection : kRestDaysSection;
    std::string summary;
    if (workday) {
      summary = e.description.empty() ? std::string(kWorkdaysSection) : e.description + std::string(kWorkMark);
    } else {
      summary = e.description.empty() ? std::string(section) : e.description;
    }
    AppendLine(out, "BEGIN:VEVENT");
    // The kind's suffix keeps entries of different kinds on the same dates apart. The description
    // is not part of the UID, so a renamed entry keeps it.
    AppendLine(out, "UID:" + first + (e.IsRange() ? "-" + last : "") +
                        (workday ? "-workday" : noBells ? "-nobells" : "-dayoff") + "@qom");
    AppendLine(out, "DTSTAMP:" + stamp);
    AppendLine(out, "DTSTART;VALUE=DATE:" + first);
    // Adding one to the day number carries over month and year ends: a last day of 20261231 gives
    // 20270101.
    AppendLine(out, "DTEND;VALUE=DATE:" + DateValue(DateOfDayNumber(DayNumber(e.last) + 1)));
    AppendLine(out, "SUMMARY:" + TextValue(summary));
    AppendLine(out, "CATEGORIES:" + TextValue(section));
    AppendLine(out, workday ? "TRANSP:OPAQUE" : "TRANSP:TRANSPARENT");
    AppendLine(out, workday ? "X-QOM-KIND:WORKDAY" : noBells ? "X-QOM-KIND:NOBELLS" : "X-QOM-KIND:DAYOFF");
    if (workday && e.weekday >= 0) AppendLine(out, "X-QOM-WEEKDAY:" + std::to_string(e.weekday + 1));
    // An entry without a description gets this line with an empty value, which shows that its
    // SUMMARY is only a filler.
    if (summary != e.description) AppendLine(out, "X-QOM-DESCRIPTION:" + TextValue(e.description));
    AppendLine(out, "END:VEVENT");
  }
  AppendLine(out, "END:VCALENDAR");
  return out;
}

}  // namespace qom

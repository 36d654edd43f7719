#include "tasks/calendar.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "../common/memory_file_system.h"
#include "common/gbk_literals.h"

namespace qom {
namespace {

const std::string kPath = "/d/QOMdata/qomcal.ini";

CalendarEntry Entry(CivilDate first, CivilDate last, DayKind kind, int weekday, std::string description) {
  return CalendarEntry{first, last, kind, weekday, std::move(description)};
}

struct LineCase {
  const char* what;
  std::string file;
  std::vector<CalendarEntry> entries;
  size_t ignored;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.what; }

class CalendarLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(CalendarLineTest, ReadsEntriesAndCountsWhatItIgnores) {
  const CalendarFile calendar(GetParam().file);
  EXPECT_EQ(calendar.Entries(), GetParam().entries);
  EXPECT_EQ(calendar.IgnoredLineCount(), GetParam().ignored);
  EXPECT_EQ(calendar.Bytes(), GetParam().file);
}

const CivilDate kJan1{2027, 1, 1};
const CivilDate kFeb7{2027, 2, 7};

INSTANTIATE_TEST_SUITE_P(
    Cases, CalendarLineTest,
    testing::Values(
        LineCase{"the example",
                 "[休息日]\r\n2027-01-01=元旦\r\n2027-01-20~2027-02-25=寒假\r\n[上班日]\r\n2027-02-07=周四 春节调休\r\n",
                 {Entry(kJan1, kJan1, DayKind::DayOff, kOwnWeekday, "元旦"),
                  Entry({2027, 1, 20}, {2027, 2, 25}, DayKind::DayOff, kOwnWeekday, "寒假"),
                  Entry(kFeb7, kFeb7, DayKind::Workday, 3, "春节调休")},
                 0},
        LineCase{"sorted by date, whatever the file order",
                 "[上班日]\n2027-02-07=周日\n[休息日]\n2027-02-07~2027-02-08=\n2027-01-01=a\n",
                 {Entry(kJan1, kJan1, DayKind::DayOff, kOwnWeekday, "a"),
                  Entry(kFeb7, kFeb7, DayKind::Workday, 6, ""),
                  Entry(kFeb7, {2027, 2, 8}, DayKind::DayOff, kOwnWeekday, "")},
                 0},
        LineCase{"blanks, comments and short dates",
                 "; school calendar\r\n\r\n[ 休息日 ]\r\n  2027-1-1 ~ 2027-01-03  =  元旦 \r\n# done\r\n",
                 {Entry(kJan1, {2027, 1, 3}, DayKind::DayOff, kOwnWeekday, "元旦")},
                 0},
        LineCase{"a key without '=' is a day without description", "[休息日]\r\n2027-01-01\r\n",
                 {Entry(kJan1, kJan1, DayKind::DayOff, kOwnWeekday, "")}, 0},
        LineCase{"a weekday that is not one: the day's own, all of it the description",
                 "[上班日]\r\n2027-02-07=周八 调休\r\n2027-02-08=周一调休\r\n2027-02-09=春节调休\r\n",
                 {Entry(kFeb7, kFeb7, DayKind::Workday, kOwnWeekday, "周八 调休"),
                  Entry({2027, 2, 8}, {2027, 2, 8}, DayKind::Workday, kOwnWeekday, "周一调休"),
                  Entry({2027, 2, 9}, {2027, 2, 9}, DayKind::Workday, kOwnWeekday, "春节调休")},
                 0},
        LineCase{"a full-width blank after the weekday", "[上班日]\r\n2027-02-07=周二\xA1\xA1调休\r\n",
                 {Entry(kFeb7, kFeb7, DayKind::Workday, 1, "调休")}, 0},
        LineCase{"a reversed range is an entry of no day", "[休息日]\r\n2027-02-25~2027-01-20=寒假\r\n",
                 {Entry({2027, 2, 25}, {2027, 1, 20}, DayKind::DayOff, kOwnWeekday, "寒假")}, 0},
        LineCase{"dates that do not exist are ignored",
                 "[休息日]\r\n2027-02-30=x\r\n2027-13-01=x\r\n2027-00-10=x\r\n2027-02-29=x\r\n2028-02-29=leap\r\n"
                 "2027-01-01~2027-02-30=x\r\n",
                 {Entry({2028, 2, 29}, {2028, 2, 29}, DayKind::DayOff, kOwnWeekday, "leap")}, 5},
        LineCase{"garbage is ignored",
                 "2027-01-01=before any section\r\n[休息日]\r\nnonsense\r\n27-01-01=x\r\n2027-01-01x=x\r\n"
                 "2027-01-01~=x\r\n２０２７-01-01=x\r\n[其他]\r\n2027-01-02=x\r\n[休息日\r\n",
                 {}, 9},
        LineCase{"an unterminated last line", "[休息日]\r\n2027-01-01=元旦",
                 {Entry(kJan1, kJan1, DayKind::DayOff, kOwnWeekday, "元旦")}, 0},
        LineCase{"empty", "", {}, 0}));

TEST(CalendarFileTest, AnIgnoredLineIsKeptByteForByteThroughChangesAndASave) {
  const std::string odd = "2027-02-30=\x81\r\n";  // a lead byte takes the CR: one line with the LF
  const std::string file = "\xEF\xBB\xBF[休息日]\r\n" + odd + "garbage \t \x81\r\n[休息日\n2027-01-01=元旦";
  MemoryFileSystem fs;
  fs.files[kPath] = file;
  std::optional<CalendarFile> calendar = LoadCalendarFile(fs, kPath);
  ASSERT_TRUE(calendar);
  const size_t ignored = calendar->IgnoredLineCount();
  EXPECT_EQ(ignored, 3u);
  ASSERT_TRUE(calendar->Add(Entry({2027, 5, 1}, {2027, 5, 5}, DayKind::DayOff, kOwnWeekday, "劳动节")));
  ASSERT_TRUE(calendar->Add(Entry({2027, 5, 8}, {2027, 5, 8}, DayKind::Workday, 2, "")));
  ASSERT_TRUE(calendar->Delete(0));  // 2027-01-01
  ASSERT_TRUE(SaveCalendarFile(fs, kPath, *calendar));
  EXPECT_EQ(fs.files[kPath],
            "\xEF\xBB\xBF[休息日]\r\n" + odd + "garbage \t \x81\r\n[休息日\n2027-05-01~2027-05-05=劳动节\r\n"
            "[上班日]\r\n2027-05-08=周三\r\n");
  const CalendarFile again(fs.files[kPath]);
  EXPECT_EQ(again.IgnoredLineCount(), ignored);
  EXPECT_EQ(again.Entries(), calendar->Entries());
}

TEST(CalendarFileTest, AddWritesAtTheEndOfItsSectionAndReplacesTheSameDates) {
  CalendarFile calendar("[休息日]\r\n2027-01-01=元旦\r\n\r\n[上班日]\r\n2027-02-07=周四\r\n");
  ASSERT_TRUE(calendar.Add(Entry({2027, 7, 10}, {2027, 8, 31}, DayKind::DayOff, kOwnWeekday, "暑假")));
  EXPECT_EQ(calendar.Bytes(),
            "[休息日]\r\n2027-01-01=元旦\r\n2027-07-10~2027-08-31=暑假\r\n\r\n[上班日]\r\n2027-02-07=周四\r\n");
  // The same dates of the other kind: the old entry goes.
  ASSERT_TRUE(calendar.Add(Entry(kJan1, kJan1, DayKind::Workday, 0, "补课")));
  EXPECT_EQ(calendar.Bytes(),
            "[休息日]\r\n2027-07-10~2027-08-31=暑假\r\n\r\n[上班日]\r\n2027-02-07=周四\r\n2027-01-01=周一 补课\r\n");
  EXPECT_EQ(calendar.Entries().size(), 3u);
  EXPECT_EQ(calendar.Entries()[0], Entry(kJan1, kJan1, DayKind::Workday, 0, "补课"));
}

TEST(CalendarFileTest, AnUnterminatedLastLineGetsALineBreakEvenWhenItEndsInALeadByteAndCR) {
  // The lead byte takes the CR: the line has no break of its own.
  CalendarFile calendar("[休息日]\r\nx\xDA\r");
  ASSERT_TRUE(calendar.Add(Entry(kJan1, kJan1, DayKind::DayOff, kOwnWeekday, "元旦")));
  EXPECT_EQ(calendar.Bytes(), "[休息日]\r\nx\xDA\r\r\n2027-01-01=元旦\r\n");
  EXPECT_EQ(calendar.Entries().size(), 1u);
  EXPECT_EQ(calendar.IgnoredLineCount(), 1u);
}

TEST(CalendarFileTest, AddCleansTheDescriptionSoTheLineReadsBack) {
  CalendarFile calendar;
  ASSERT_TRUE(calendar.Add(Entry(kJan1, kJan1, DayKind::DayOff, kOwnWeekday, "  a\r\nb\tc \x81")));
  EXPECT_EQ(calendar.Bytes(), "[休息日]\r\n2027-01-01=a  b c\r\n");
  ASSERT_TRUE(calendar.Add(Entry(kFeb7, kFeb7, DayKind::Workday, kOwnWeekday, "调休")));
  EXPECT_EQ(calendar.Entries().back(), Entry(kFeb7, kFeb7, DayKind::Workday, kOwnWeekday, "调休"));
}

TEST(CalendarFileTest, AddRefusesDatesThatDoNotExistAndWeekdaysThatAreNone) {
  CalendarFile calendar("[休息日]\r\n");
  EXPECT_FALSE(calendar.Add(Entry({2027, 2, 29}, {2027, 2, 29}, DayKind::DayOff, kOwnWeekday, "")));
  EXPECT_FALSE(calendar.Add(Entry(kJan1, {2027, 4, 31}, DayKind::DayOff, kOwnWeekday, "")));
  EXPECT_FALSE(calendar.Add(Entry(kFeb7, kFeb7, DayKind::Workday, 7, "")));
  EXPECT_FALSE(calendar.Add(Entry(kFeb7, kFeb7, DayKind::Workday, -2, "")));
  EXPECT_EQ(calendar.Bytes(), "[休息日]\r\n");
  EXPECT_FALSE(calendar.Delete(0));
}

TEST(CalendarFileTest, ImportMergesAndAnImportedEntryReplacesTheSameDates) {
  CalendarFile school("[休息日]\r\n2027-01-01=元旦\r\n2027-01-20~2027-02-25=寒假\r\n; ours\r\n");
  const CalendarFile district(
      "[休息日]\r\n2027-01-20~2027-02-25=寒假（全区）\r\n2027-01-20=不同的日期\r\nbad\r\n"
      "[上班日]\r\n2027-01-01=周五\r\n2027-02-07=周四\r\n2027-02-07=周三 后者为准\r\n");
  EXPECT_EQ(school.Import(district), 4u);
  EXPECT_EQ(school.Bytes(),
            "[休息日]\r\n; ours\r\n2027-01-20=不同的日期\r\n2027-01-20~2027-02-25=寒假（全区）\r\n"
            "[上班日]\r\n2027-01-01=周五\r\n2027-02-07=周三 后者为准\r\n");
  EXPECT_EQ(school.IgnoredLineCount(), 0u);
}

TEST(CalendarFileTest, MissingFileLoadsAsNothingAndAFailedSaveIsFalse) {
  MemoryFileSystem fs;
  EXPECT_FALSE(LoadCalendarFile(fs, kPath));
  fs.failReplace = true;
  EXPECT_FALSE(SaveCalendarFile(fs, kPath, CalendarFile("[休息日]\r\n")));
  EXPECT_TRUE(fs.files.empty());
}

TEST(CalendarKeyTest, KeysAndWeekdayNames) {
  EXPECT_EQ(CalendarKeyText(kJan1, kJan1), "2027-01-01");
  EXPECT_EQ(CalendarKeyText({999, 1, 2}, {2027, 12, 31}), "0999-01-02~2027-12-31");
  EXPECT_EQ(WeekdayName(0), "周一");
  EXPECT_EQ(WeekdayName(6), "周日");
  EXPECT_EQ(WeekdayName(7), "");
  EXPECT_EQ(ParseCalendarKey("2027-12-31~2028-01-02"), (std::pair<CivilDate, CivilDate>{{2027, 12, 31}, {2028, 1, 2}}));
  EXPECT_FALSE(ParseCalendarKey("2027-12-31~"));
  EXPECT_FALSE(ParseCalendarKey("2027-012-31"));
  EXPECT_FALSE(ParseCalendarKey("20270-12-31"));
}

struct LookupCase {
  CivilDate date;
  DayFacts facts;
};

TEST(CalendarIndexTest, AnswersForEachDay) {
  // 2027-02-07 Sunday, 2027-02-13 Saturday, 2027-02-20 Saturday.
  const CalendarFile calendar(
      "[休息日]\r\n2027-02-10~2027-02-17=春节\r\n2027-02-14~2027-02-15=重叠\r\n2027-03-05~2027-03-01=反\r\n"
      "[上班日]\r\n2027-02-01~2027-02-28=周一 整月\r\n2027-02-13=周五\r\n2027-02-14=\r\n");
  const CalendarIndex index(calendar.Entries());
  const LookupCase cases[] = {
      {{2027, 1, 31}, {false, 6}},  // before everything: its own weekday
      {{2027, 2, 1}, {false, 0}},   // the month-long workday range
      {{2027, 2, 7}, {false, 0}},
      {{2027, 2, 10}, {false, 0}},  // a workday range wins over days off
      {{2027, 2, 13}, {false, 4}},  // the shorter workday wins
      {{2027, 2, 14}, {false, 6}},  // a workday of its own weekday
      {{2027, 2, 28}, {false, 0}},
      {{2027, 3, 1}, {false, 0}},   // reversed range: no day
      {{2027, 3, 3}, {false, 2}},
  };
  for (const LookupCase& c : cases) {
    EXPECT_EQ(index.Lookup(c.date), c.facts) << c.date.month << "-" << c.date.day;
  }
  // Entries made in code with dates that do not exist cover no day.
  const CalendarIndex made({Entry({2027, 2, 30}, {2027, 3, 2}, DayKind::DayOff, kOwnWeekday, ""),
                            Entry({2027, 3, 1}, {2027, 3, 1}, DayKind::Workday, 9, "")});
  EXPECT_EQ(made.Lookup(CivilDate{2027, 3, 1}), (DayFacts{false, 0}));  // a weekday that is none: its own
  EXPECT_EQ(made.Lookup(CivilDate{2027, 3, 2}), (DayFacts{false, 1}));
  const CalendarIndex offOnly(CalendarFile("[休息日]\r\n2027-02-10~2027-02-17=a\r\n2027-02-14~2027-02-20=b\r\n").Entries());
  EXPECT_EQ(offOnly.PieceCount(), 1u);  // overlapping days off are one piece
  EXPECT_TRUE(offOnly.IsDayOff({2027, 2, 20}));
  EXPECT_FALSE(offOnly.IsDayOff({2027, 2, 21}));
  EXPECT_FALSE(offOnly.IsDayOff({2027, 2, 9}));
}

// The index against the plain reading of the rules, over random calendars.
DayFacts Naive(const std::vector<CalendarEntry>& entries, int32_t day) {
  DayFacts facts{false, WeekdayOf(day)};
  const CalendarEntry* workday = nullptr;
  bool off = false;
  for (const CalendarEntry& e : entries) {
    const int32_t first = DayNumber(e.first), last = DayNumber(e.last);
    if (day < first || day > last) continue;
    if (e.kind == DayKind::DayOff) {
      off = true;
    } else if (!workday || last - first < DayNumber(workday->last) - DayNumber(workday->first)) {
      workday = &e;
    }
  }
  if (workday) {
    if (workday->weekday != kOwnWeekday) facts.weekday = workday->weekday;
  } else {
    facts.dayOff = off;
  }
  return facts;
}

TEST(CalendarIndexTest, AgreesWithThePlainRuleOverRandomCalendars) {
  std::mt19937 random(12);
  const int32_t base = DayNumber({2027, 1, 1});
  for (int round = 0; round < 200; ++round) {
    std::vector<CalendarEntry> entries;
    const int count = static_cast<int>(random() % 12);
    for (int e = 0; e < count; ++e) {
      const int32_t first = base + static_cast<int32_t>(random() % 60);
      const int32_t last = first + static_cast<int32_t>(random() % 15) - 2;  // some reversed
      const DayKind kind = random() % 3 == 0 ? DayKind::Workday : DayKind::DayOff;
      const int weekday = static_cast<int>(random() % 8) - 1;
      entries.push_back(Entry(DateOfDayNumber(first), DateOfDayNumber(last), kind, weekday, ""));
    }
    const CalendarIndex index(entries);
    for (int32_t day = base - 3; day < base + 80; ++day) {
      ASSERT_EQ(index.Lookup(day), Naive(entries, day)) << "round " << round << " day " << day - base;
    }
  }
}

}  // namespace
}  // namespace qom

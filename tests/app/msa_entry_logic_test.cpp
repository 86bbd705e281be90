/*
 * Exercises the entry logic behind the measurement-system-analysis dialogs without any window:
 * each test builds an MsaPart or an inspection record directly, calls the free functions or
 * session objects, and compares the returned error text, cell text and stored values. Measurement
 * series are capped at 20 values and linearity studies at 10 parts. The entry functions and
 * sessions address existing items from 1 and take 0 as a new one, while the row functions count
 * from 0. The sessions keep their edits away from the record until it is confirmed or written
 * back, so the tests check both the session and the untouched record.
 */
#include "app/msa_entry_logic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mv::msa {
namespace {

// Builds a part holding the given series; the reference defaults to 0, which BiasReferenceText
// shows as blank while the series is empty.
MsaPart PartWith(std::vector<double> values, double reference = 0) {
  MsaPart p;
  p.reference = reference;
  p.values = std::move(values);
  return p;
}

// A parameter typed relative to a base of 10 in hundredths, possible values 0..20.
TDetailParameter RelativeParameter() {
  // Worked through the cases below: "25" reads as 10 + 0.25 = 10.25, and "2000" as 10 + 20 = 30,
  // which maxPossible of 20 refuses.
  TDetailParameter p;
  p.decimals = 3;
  p.flags = kParRelative | kParBase | kParMinPossible | kParMaxPossible;
  p.base = 10;
  p.multiplier = 2;
  p.minPossible = 0;
  p.maxPossible = 20;
  return p;
}

// Add and paste stay enabled while fewer than 20 values are stored, and edit and remove need at
// least one; the rows cover empty, one, 19 and exactly 20.
TEST(MsaEntryMeasurements, ButtonsFollowTheCountUpToTwenty) {
  const struct {
    std::size_t count;
    bool add, edit;
  } kCases[] = {{0, true, false}, {1, true, true}, {19, true, true}, {20, false, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.count);
    const MeasurementButtons b = MeasurementButtonsFor(c.count);
    EXPECT_EQ(b.add, c.add);
    EXPECT_EQ(b.paste, c.add);
    EXPECT_EQ(b.edit, c.edit);
    EXPECT_EQ(b.remove, c.edit);
  }
  // The caption puts the count in parentheses after the fixed label.
  EXPECT_EQ(BiasMeasurementsCaption(12), "Повторные измерения (12):");
}

// A null parameter means the text is read as a plain number, with a comma taken as the decimal
// sign and surrounding spaces trimmed. With the relative parameter the typed figure is first
// turned into the stored value and only then checked against the possible range, which is why the
// error quotes 30 rather than 2000.
TEST(MsaEntryMeasurements, TypedValuesAreReadByTheChosenParametersEntryRules) {
  const TDetailParameter relative = RelativeParameter();
  const struct {
    const char* typed;
    const TDetailParameter* parameter;
    double stored;
    const char* error;
  } kCases[] = {
      {" 12,5 ", nullptr, 12.5, ""},
      {"1e", nullptr, 0, "Результат измерения введен неверно - 1e"},
      {"", nullptr, 0, "Результат измерения введен неверно - "},
      {"25", &relative, 10.25, ""},  // base 10 + 25 hundredths
      {"x", &relative, 0, "Результат измерения введен неверно - x"},
      {"2000", &relative, 0, "Значение 30.000 больше максимально возможного (20.000) для текущего параметра"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    double value = 0;
    EXPECT_EQ(ReadMeasurement(c.typed, c.parameter, value), c.error);
    // The output value is compared only for accepted text, since a refused entry gives no promise
    // about it.
    if (*c.error == '\0') {
      EXPECT_DOUBLE_EQ(value, c.stored);
    }
  }
}

TEST(MsaEntryMeasurements, StoreAppendsReplacesAndRefusesWithoutChangingTheSeries) {
  MsaPart p = PartWith({1, 2, 3});
  // Index 0 appends, so {1,2,3} becomes {1,2,3,4}; index 2 then replaces the second value, giving
  // {1,2.5,3,4}.
  EXPECT_EQ(StoreMeasurement(p, 0, "4", nullptr), "");
  EXPECT_EQ(StoreMeasurement(p, 2, "2.5", nullptr), "");
  EXPECT_EQ(p.values, (std::vector<double>{1, 2.5, 3, 4}));
  // A text that cannot be read and an index past the four values both return an error, and the
  // series stays as it was.
  EXPECT_EQ(StoreMeasurement(p, 1, "abc", nullptr), "Результат измерения введен неверно - abc");
  EXPECT_EQ(StoreMeasurement(p, 9, "1", nullptr), "Измерение #9 отсутствует");
  EXPECT_EQ(p.values, (std::vector<double>{1, 2.5, 3, 4}));

  // A series already holding 20 values refuses an append and keeps its size.
  MsaPart full = PartWith(std::vector<double>(20, 1.0));
  EXPECT_EQ(StoreMeasurement(full, 0, "2", nullptr), "Количество измерений не может превышать 20");
  EXPECT_EQ(full.values.size(), 20u);

  // Deletion also counts from 1: index 1 removes the first value, while 0 and 4 (one past the
  // three left) are refused.
  EXPECT_TRUE(DeleteMeasurement(p, 1));
  EXPECT_EQ(p.values, (std::vector<double>{2.5, 3, 4}));
  EXPECT_FALSE(DeleteMeasurement(p, 0));
  EXPECT_FALSE(DeleteMeasurement(p, 4));
  // The grid cell pads to the requested decimals, while the edit text keeps only the digits
  // needed.
  EXPECT_EQ(MeasurementCell(2.5, 3), "2.500");
  EXPECT_EQ(MeasurementEditText(2.5, 3), "2.5");
}

// Rows split on CRLF, LF or a lone CR and cells on tabs; a trailing empty cell and a final line
// ending add nothing, while a blank line in the middle stays as an empty row.
TEST(MsaEntryMeasurements, ClipboardTextBecomesOneRowOrOneColumn) {
  using Rows = std::vector<std::vector<std::string>>;
  const struct {
    const char* text;
    Rows rows;
  } kCases[] = {
      {"1\r\n2\r\n3\r\n", {{"1"}, {"2"}, {"3"}}},  // a spreadsheet column
      {"1\t2\t3", {{"1", "2", "3"}}},              // a row
      {"1\t\r\n2\t", {{"1"}, {"2"}}},              // empty cells at the ends dropped
      {"1\n\n2\r3", {{"1"}, {}, {"2"}, {"3"}}},    // LF, a blank line and a lone CR
      {"1\t2\n3\t4", {{"1", "2"}, {"3", "4"}}},
      {"", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ClipboardRows(c.text), c.rows);
  }
}

TEST(MsaEntryMeasurements, ClipboardColumnFillsTheSeriesUpToTwenty) {
  // Ten stored values leave room for ten more, so of the 15 copied values 101..115 only 101..110
  // are appended, and the question names both counts and the first three values.
  MsaPart p = PartWith(std::vector<double>(10, 1.0));
  std::string text;
  for (int i = 1; i <= 15; ++i) text += std::to_string(100 + i) + "\r\n";
  std::string asked;
  // The callback answers the confirmation question; returning true accepts the import, and the
  // lambda keeps the question text for the check below.
  const ClipboardImportResult r = ImportFromClipboard(p, ClipboardRows(text), [&](const std::string& q) {
    asked = q;
    return true;
  });
  EXPECT_TRUE(r.appended) << r.error;
  ASSERT_EQ(p.values.size(), 20u);
  EXPECT_EQ(p.values[10], 101);
  EXPECT_EQ(p.values[19], 110);
  EXPECT_EQ(asked, "Загрузить 10 значений из 15, имеющихся в буфере\r\n( 101 / 102 / 103 ... )?");

  // A 2 by 2 block is neither one row nor one column: the import is refused with both sizes in the
  // error, and the empty series stays empty.
  MsaPart q = PartWith({});
  const ClipboardImportResult square = ImportFromClipboard(q, ClipboardRows("1\t2\n3\t4"), [](const std::string&) { return true; });
  EXPECT_EQ(square.error, "В Windows Clipboard данные должны быть либо в одной строке, либо в одном столбце (сейчас 2 строки, 2 столбца)");
  EXPECT_TRUE(q.values.empty());
}

TEST(MsaEntryBias, ReferenceFieldReadsAndShowsTheStoredReference) {
  TMSAInspection_Bias s;
  EXPECT_EQ(BiasReferenceText(s), "");  // a new study shows no 0
  // Spaces and a decimal comma are accepted, and the reference is shown back with a point.
  EXPECT_TRUE(TakeBiasReference(s, " 10,25 "));
  EXPECT_DOUBLE_EQ(s.part.reference, 10.25);
  EXPECT_EQ(BiasReferenceText(s), "10.25");
  // A refused text leaves the previous reference in place.
  EXPECT_FALSE(TakeBiasReference(s, "10,2x"));
  EXPECT_DOUBLE_EQ(s.part.reference, 10.25);
  // Once the series has values, a zero reference is shown as 0 rather than left blank.
  s.part.reference = 0;
  s.part.values = {0.1};
  EXPECT_EQ(BiasReferenceText(s), "0");
}

// Builds a linearity study with one empty part per reference, in the given order.
TMSAInspection_Linearity LinearityWith(std::vector<double> references) {
  TMSAInspection_Linearity s;
  for (double r : references) s.parts.push_back(PartWith({}, r));
  return s;
}

TEST(MsaEntryLinearity, RowsShowNoDataForAPartWithoutValuesAndRefuseTheEleventh) {
  TMSAInspection_Linearity s = LinearityWith({2, 4});
  s.parts[1].values = {4.1, 4.3};
  // The first part has no values, so its mean and bias cells show the no-data text and its count
  // is 0; the second has mean (4.1 + 4.3) / 2 = 4.2 and bias 4.2 - 4 = 0.2, shown with five
  // decimals.
  EXPECT_EQ(LinearityRow(s, 0), (std::array<std::string, 5>{"1", "2.00000", "нет данных", "нет данных", "0"}));
  EXPECT_EQ(LinearityRow(s, 1), (std::array<std::string, 5>{"2", "4.00000", "4.20000", "0.20000", "2"}));
  EXPECT_EQ(LinearityAddError(s), "");
  // Ten parts is the ceiling: adding is refused with an error, and a session opened for a new part
  // reports not Ok.
  TMSAInspection_Linearity full = LinearityWith({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  EXPECT_EQ(LinearityAddError(full), "Количество образцов для расчета линейности не может превышать 10");
  LinearityPartSession refused(full, 0);
  EXPECT_FALSE(refused.Ok());
}

TEST(MsaEntryLinearity, PartDialogWorksOnACopyAndResortsOnOk) {
  TMSAInspection_Linearity s = LinearityWith({2, 4, 6});
  {
    // A session for a new part starts with a blank reference; values stored through Part() go into
    // its copy, and leaving the block without Confirm leaves the record at three parts.
    LinearityPartSession session(s, 0);
    ASSERT_TRUE(session.Ok());
    EXPECT_EQ(session.Title(), "Новый образец");
    EXPECT_EQ(session.ReferenceText(), "");
    EXPECT_TRUE(session.Active());
    ASSERT_EQ(StoreMeasurement(session.Part(), 0, "5.1", nullptr), "");
    EXPECT_EQ(s.parts.size(), 3u);  // cancelled: the record never saw the new part
  }
  // Index 3 opens the third part, showing its reference 6 in the short form.
  LinearityPartSession session(s, 3);
  EXPECT_EQ(session.Title(), "Образец 3");
  EXPECT_EQ(session.ReferenceText(), "6");
  // A reference another part has: the warning, and the copy keeps its reference.
  EXPECT_EQ(session.Confirm("4,0", 4.0, true), "Опорное значение 4,0 уже имеется у другого образца");
  EXPECT_DOUBLE_EQ(session.Result().parts[2].reference, 6);
  // A new reference below the others: the part moves to the front and is the one selected.
  ASSERT_EQ(StoreMeasurement(session.Part(), 0, "1.2", nullptr), "");
  // A reference of 1 is below 2 and 4, so after the resort the edited part is first; Selected()
  // gives 1, counting from 1, and bit 0 of that part's flags is set.
  EXPECT_EQ(session.Confirm("1", 1.0, false), "");
  EXPECT_EQ(session.Selected(), 1);
  const auto& parts = session.Result().parts;
  EXPECT_DOUBLE_EQ(parts[0].reference, 1);
  EXPECT_EQ(parts[0].flags & 1u, 1u);
  EXPECT_EQ(parts[0].values, (std::vector<double>{1.2}));
  EXPECT_DOUBLE_EQ(parts[1].reference, 2);
  EXPECT_EQ(s.parts[2].values.size(), 0u);  // the record itself is untouched until written back
}

TEST(MsaEntryLinearity, MeasurementCaptionAndStatistics) {
  TMSAInspection_Linearity s = LinearityWith({5});
  // Index 1 opens the study's single part, whose reference is 5.
  LinearityPartSession session(s, 1);
  bool red = false;
  // With no values the caption asks for at least ten; with three it names the count as
  // insufficient and sets the flag through the pointer.
  EXPECT_EQ(session.MeasurementsCaption(&red), "Повторные измерения (требуется не менее 10):");
  // Statistics are empty while the series is empty; the argument is the reference text as typed.
  EXPECT_TRUE(session.Statistics("5").empty());
  session.Part().values = {5.1, 4.9, 5.3};
  EXPECT_EQ(session.MeasurementsCaption(&red), "Повторные измерения (3 - недостаточно):");
  EXPECT_TRUE(red);
  // For 5.1, 4.9 and 5.3: minimum 4.9 and maximum 5.3 with three decimals, mean 15.3 / 3 = 5.1 and
  // bias 5.1 - 5 = 0.1 with five.
  const auto stats = session.Statistics("5");
  ASSERT_EQ(stats.size(), 4u);
  EXPECT_EQ(stats[0], (std::pair<std::string, std::string>{" Минимум", "4.900"}));
  EXPECT_EQ(stats[1], (std::pair<std::string, std::string>{" Максимум", "5.300"}));
  EXPECT_EQ(stats[2], (std::pair<std::string, std::string>{" Среднее", "5.10000"}));
  EXPECT_EQ(stats[3], (std::pair<std::string, std::string>{" Ср.смещение", "0.10000"}));
  EXPECT_EQ(session.Statistics("x")[3].second, "");  // no reference typed yet: no bias
}

// With side set to 1, the titles and the count error below name the lower limit.
TEST(MsaEntryCalibre, MeasurementsAreCheckedStoredSortedAndProbabilitiesFollow) {
  CalibreSide side;
  side.side = 1;
  int at = 0;
  // Index 0 adds a part, reference 10.2 with 5 accepts in 10 trials; at receives its place in the
  // sorted list, counting from 1.
  EXPECT_EQ(ConfirmCalibreMeasure(side, 0, "10.2", "5", "10", at), "");
  EXPECT_EQ(at, 1);
  // The first part's trials are offered for the next one.
  const CalibreMeasureFields next = CalibreMeasureOpen(side, 0, 3);
  EXPECT_EQ(next.title, "Новое измерение нижнего предела калибра");
  EXPECT_EQ(next.trials, "10");
  EXPECT_EQ(next.accepts, "");
  // 0 accepts before a partly accepted part: 0.5 / m rather than 0.
  EXPECT_EQ(ConfirmCalibreMeasure(side, 0, "10.1", "0", "10", at), "");
  EXPECT_EQ(at, 1);
  // Rows count from 0 and show place, reference, accepts, trials and the probability with four
  // decimals: 0.5 / 10 = 0.0500 for the part with no accepts, and 5 / 10 = 0.5000 for the other.
  EXPECT_EQ(CalibreRow(side, 0, 3), (std::array<std::string, 5>{"1", "10.1", "0", "10", "0.0500"}));
  EXPECT_EQ(CalibreRow(side, 1, 3), (std::array<std::string, 5>{"2", "10.2", "5", "10", "0.5000"}));

  const struct {
    const char *reference, *accepts, *trials, *error;
  } kRefusals[] = {
      {"10,2", "1", "10", "Опорное значение 10,2 уже задействовано в измерении #2"},
      {"abc", "1", "10", "Опорное значение введено неверно - abc"},
      {"10.3", "1", "256", "Количество проверок введено неверно - 256"},
      {"10.3", "-1", "10", "Количество принятий введено неверно - -1"},
      {"10.3", "11", "10", "Количество принятий не может превышать количества проверок"},
  };
  // Each refusal is checked for its message and for leaving both parts in place: a reference part
  // #2 already has, an unreadable reference, 256 trials, a negative accept count, and more accepts
  // than trials.
  for (const auto& c : kRefusals) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(ConfirmCalibreMeasure(side, 0, c.reference, c.accepts, c.trials, at), c.error);
    EXPECT_EQ(side.parts.size(), 2u);
  }
  // A changed reference moves the part to its sorted place.
  const CalibreMeasureFields change = CalibreMeasureOpen(side, 1, 3);
  EXPECT_EQ(change.title, "Измерение #1 нижнего предела калибра");
  EXPECT_EQ(change.reference, "10.1");
  // Moved to 10.4 with all 10 accepted, it now sorts after 10.2 and reports place 2.
  EXPECT_EQ(ConfirmCalibreMeasure(side, 1, "10.4", "10", "10", at), "");
  EXPECT_EQ(at, 2);
  EXPECT_DOUBLE_EQ(side.parts[1].reference, 10.4);
  // Deleting place 1 removes the 10.2 part; the remaining 10.4 part, with 10 of 10 accepted, gets
  // probability 1.
  EXPECT_TRUE(DeleteCalibrePart(side, 1));
  ASSERT_EQ(side.parts.size(), 1u);
  EXPECT_DOUBLE_EQ(side.parts[0].probability, 1.0);  // recomputed without its neighbour

  // References 20, 21, ... each with one accept in two trials are added until there are 20 parts,
  // and a 21st is refused with the count error.
  for (int i = 0; side.parts.size() < 20; ++i) ASSERT_EQ(ConfirmCalibreMeasure(side, 0, std::to_string(20 + i), "1", "2", at), "");
  EXPECT_EQ(ConfirmCalibreMeasure(side, 0, "99", "1", "2", at), "Количество измерений по нижнему пределу калибра не может превышать 20");
}

TEST(MsaEntryCalibre, LimitFieldTakesOnlyNumbers) {
  CalibreSide side;
  // The limit takes a decimal comma and is shown back with a point; an empty text is refused and
  // the previous limit kept.
  EXPECT_TRUE(TakeCalibreLimit(side, "9,95"));
  EXPECT_DOUBLE_EQ(side.limit, 9.95);
  EXPECT_FALSE(TakeCalibreLimit(side, ""));
  EXPECT_DOUBLE_EQ(side.limit, 9.95);
  EXPECT_EQ(CalibreLimitText(side, 3), "9.95");
}

TEST(MsaEntryRange, InitialSettingsGiveLettersAndTheFlagOrTheError) {
  const struct {
    const char *operators, *trials, *error;
  } kCases[] = {
      {"1", "3", "Неверно указано количество контролеров (2..8)"},
      {"9", "3", "Неверно указано количество контролеров (2..8)"},
      {"3", "0", "Неверно указано количество попыток измерений (1..8)"},
      {"3", "2.5", "Неверно указано количество попыток измерений (1..8)"},
  };
  // Operator counts outside 2..8 and trial counts outside 1..8 or not whole are refused, leaving
  // the record without initial settings and with no operators.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.error);
    TMSAInspection_Range s;
    EXPECT_EQ(ApplyRangeSettings(s, c.operators, c.trials, 0), c.error);
    EXPECT_FALSE(s.InitialSettingsDone());
    EXPECT_EQ(s.operatorCount, 0);
  }
  TMSAInspection_Range s;
  s.operators[5].personId = 7;  // left over: cleared
  // Three operators and two trials succeed: the first three operators get letters A, B and C, the
  // rest stay 0, and the last argument is kept as refMethod.
  EXPECT_EQ(ApplyRangeSettings(s, " 3 ", "2", 1), "");
  EXPECT_TRUE(s.InitialSettingsDone());
  EXPECT_EQ(s.operatorCount, 3);
  EXPECT_EQ(s.trials, 2);
  EXPECT_EQ(s.refMethod, 1);
  EXPECT_EQ(std::string({s.operators[0].letter, s.operators[1].letter, s.operators[2].letter}), "ABC");
  EXPECT_EQ(s.operators[3].letter, 0);
  EXPECT_EQ(s.operators[5].personId, 0u);
  // Four fixed columns are followed by one per operator and trial, letter then trial number, so 3
  // operators by 2 trials give six.
  EXPECT_EQ(RangePartColumns(s), (std::vector<std::string>{" Образец", " Опор.знач.", " Опор.реш.", " Код", " A1", " A2",
                                                           " B1", " B2", " C1", " C2"}));
}

TEST(MsaEntryRange, APersonServesOneOperatorOnly) {
  TMSAInspection_Range s;
  ASSERT_EQ(ApplyRangeSettings(s, "3", "2", 0), "");
  // Operators count from 1 and person 0 clears the slot; a person already on operator 1 is refused
  // for operator 2, which stays 0, while giving operator 1 the same person again is accepted.
  EXPECT_EQ(SetRangeOperatorPerson(s, 1, 11), "");
  EXPECT_EQ(SetRangeOperatorPerson(s, 2, 11), "Выбранный контролер уже участвует в текущем обследовании");
  EXPECT_EQ(s.operators[1].personId, 0u);
  EXPECT_EQ(SetRangeOperatorPerson(s, 1, 11), "");  // the same operator again
  EXPECT_EQ(SetRangeOperatorPerson(s, 2, 12), "");
  EXPECT_EQ(SetRangeOperatorPerson(s, 1, 0), "");
  EXPECT_EQ(s.operators[0].personId, 0u);
}

TEST(MsaEntryRange, PartDialogTogglesACopyAndStoresOnOk) {
  TMSAInspection_Range s;
  ASSERT_EQ(ApplyRangeSettings(s, "2", "3", 0), "");
  TDetailParameter p;
  // Limits of 9.5 and 10.5 decide the reference decision checked below.
  p.SetTolerance(2, 9.5, 10.5, std::nullopt);

  // Index 0 opens a new part; decisions live in the session while the record stays empty.
  RangePartSession session(s, 0);
  EXPECT_EQ(session.Title(), "Ранжирующая система - образец 1 (новый)");
  // All decisions are set to 1, then operator 2's trial 3 is flipped to 0; operator 3 is beyond
  // the two set up, so its toggle is ignored.
  session.SetAll(1);
  session.Toggle(2, 3);
  session.Toggle(3, 1);  // no third operator: nothing happens
  EXPECT_EQ(session.Decision(1, 1), 1);
  EXPECT_EQ(session.Decision(2, 3), 0);
  EXPECT_TRUE(s.parts.empty());

  int stored = 0;
  // A blank or unreadable reference is refused, and nothing is stored.
  EXPECT_EQ(session.Confirm(s, &p, " ", 0, stored), "Не указано опорное значение");
  EXPECT_EQ(session.Confirm(s, &p, "10,x", 0, stored), "Опорное значение введено неверно - 10,x");
  EXPECT_TRUE(s.parts.empty());
  // 10.6 is accepted: stored receives place 1, the reference lies above 10.5 so its decision is 0,
  // and with operator B's third trial at 0 the agreement code is 2.
  EXPECT_EQ(session.Confirm(s, &p, "10.6", 0, stored), "");
  EXPECT_EQ(stored, 1);
  ASSERT_EQ(s.parts.size(), 1u);
  EXPECT_EQ(s.parts[0].refDecision, 0);  // above the USL
  EXPECT_EQ(s.parts[0].agreement, 2);    // mixed decisions
  // The row gives part number, reference with six decimals, reference decision, agreement code,
  // then A1..A3 and B1..B3.
  EXPECT_EQ(RangePartRow(s, 0), (std::vector<std::string>{"1", "10.600000", "0", "2", "1", "1", "1", "1", "1", "0"}));

  // Index 1 opens the stored part, with its reference in the short form.
  RangePartSession edit(s, 1);
  EXPECT_EQ(edit.Title(), "Ранжирующая система - образец 1");
  EXPECT_EQ(edit.ReferenceText(), "10.6");
  edit.SetAll(0);
  // All decisions are 0 against 10.5, which counts as inside, so the reference decision becomes 1
  // and the agreement code 0; the part is replaced rather than added.
  EXPECT_EQ(edit.Confirm(s, &p, "10.5", 0, stored), "");  // the limit itself is inside
  EXPECT_EQ(s.parts.size(), 1u);
  EXPECT_EQ(s.parts[0].refDecision, 1);
  EXPECT_EQ(s.parts[0].agreement, 0);
  // Deletion counts from 1 as well.
  EXPECT_TRUE(DeleteRangePart(s, 1));
  EXPECT_TRUE(s.parts.empty());
}

}  // namespace
}  // namespace mv::msa

// What users' input brings to the ormid program: numpy-made correlation
// matrices, CSV files from spreadsheets, stray bytes, numbers the program
// must not take, and values beyond what the routines can answer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli_support.h"

namespace {

using ormid_test::csv_rows;
using ormid_test::ormid;
using ormid_test::ProgramRun;

// One refusal: status 2, nothing on standard output, one line naming it.
void expect_refused(const std::vector<std::string>& args, const std::string& input,
                    const std::string& message) {
  ProgramRun run = ormid(args, input);
  // The arguments joined by blanks label each failure, since many refusals are checked from one
  // test and the helper's own line number would not tell them apart.
  std::string line;
  for (const std::string& arg : args) line += arg + " ";
  EXPECT_EQ(run.status, 2) << line;
  EXPECT_TRUE(run.out.empty()) << line << ": " << run.out;
  EXPECT_NE(run.err.find(message), std::string::npos) << line << ": " << run.err;
  // The first line feed must also be the last character. An empty text would pass here, because
  // npos equals size() - 1 when the size is 0; the search for the message above is what rules that
  // out.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << line << ": one line expected: " << run.err;
}

// The order of the two checks matters: 1.0000000000000002 on the diagonal is above 1, so a range
// check made first would refuse a matrix that differs from a correlation matrix by rounding alone.
TEST(CliCorrelation, FullMatrixDiagonalIsRecognisedWithItsToleranceBeforeTheRange) {
  // The diagonal of a covariance-to-correlation division: 1 + 2^-52.
  ProgramRun run = ormid({"mvn", "--lower", "-inf,-inf", "--upper", "0,0", "--corr",
                          "1.0000000000000002,0.5,0.5,0.9999999999999998"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The orthant probability at correlation 0.5 is 1/4 + asin(0.5)/(2 pi) = 1/3. The search text
  // stops after fourteen digits, so the last digits printed may differ.
  EXPECT_NE(run.out.find("value   0.33333333333333"), std::string::npos) << run.out;  // 1/3
  // An excess of 1e-9 is already too much, which puts the tolerance between the rounding accepted
  // above and 1e-9.
  expect_refused({"mvn", "--lower", "0,0", "--upper", "1,1", "--corr", "1.000000001,0.5,0.5,1"}, "",
                 "diagonal");
  // The diagonal is exact here, so the matrix passes that check and the refusal comes from the
  // off-diagonal 1.5.
  expect_refused({"mvn", "--lower", "0,0", "--upper", "1,1", "--corr", "1,1.5,1.5,1"}, "",
                 "outside [-1, 1]");
  // An empty --corr is not a way to say "independent": leaving it out is.
  expect_refused({"mvn", "--lower", "0,0", "--upper", "1,1", "--corr", ""}, "",
                 "need 1 packed or 4 full-matrix correlations, got 0");
  expect_refused({"batch", "-n", "3", "--corr", " "}, "", "got 0");
  // One variable has 1 * 0 / 2 = 0 pairs, so an empty list has the right length and is accepted.
  EXPECT_EQ(ormid({"mvn", "--lower", "0", "--upper", "1", "--corr", ""}).status, 0);
}

TEST(CliRule, RulesThatDoNotExistInDoublePrecisionAreRefused) {
  expect_refused({"rule", "jacobi", "-n", "2", "--alpha", "1e300"}, "",
                 "not a finite number (the beta rules are accurate for parameters up to about 1e100)");
  // The search text breaks off before the computed sum, so the test does not depend on the value
  // that follows.
  expect_refused({"rule", "laguerre", "-n", "2", "--alpha", "1e50"}, "",
                 "the weights sum to");
  expect_refused({"rule", "hermite", "--nodes", "50", "--alpha", "1e50"}, "",
                 "accurate for --alpha up to about 1e12");
  // Large but workable parameters still give rules whose weights sum to 1.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"rule", "jacobi", "-n", "50", "--alpha", "1e50", "--beta", "3"},
           {"rule", "laguerre", "-n", "50", "--alpha", "1e9"},
           {"rule", "lobatto", "-n", "5", "--alpha", "1e6"}}) {
    ProgramRun run = ormid(args);
    ASSERT_EQ(run.status, 0) << args[1] << ": " << run.err;
    double sum = 0;
    // The second column of the printed rule holds the weights.
    for (const auto& row : csv_rows(run.out)) sum += row[1];
    EXPECT_NEAR(sum, 1, 1e-10) << args[1];
  }
}

TEST(CliDegreesOfFreedom, RangeIsInEveryHelpAndRefusedBeforeAnyRoutineRuns) {
  for (const char* command : {"mvt", "batch", "bvn"})
    EXPECT_NE(ormid({command, "--help"}).out.find("100000"), std::string::npos) << command;
  // The option is typed as --nu but the message calls it --df, the main name; the value is echoed
  // as typed, 1e6 and not 1000000.
  expect_refused({"mvt", "--nu", "1e6", "--lower", "0", "--upper", "1"}, "", "--df: 1e6 is outside 1..100000");
  // The lower end of the range depends on the command: batch and bvn take 0, while mvt starts at
  // 1.
  expect_refused({"batch", "-n", "1", "--nu", "100001"}, "-inf,1\n", "outside 0..100000");
  // The bivariate t series is linear in nu: this would take half a minute.
  auto start = std::chrono::steady_clock::now();
  expect_refused({"bvn", "--nu", "2147483647", "--lower", "-1,-1", "--upper", "1,1", "--corr", "0.5"},
                 "", "outside 0..100000");
  // The bound covers starting the program too, so it is generous, yet far below the half minute
  // the series would need.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The largest accepted value is answered: near the normal value.
  ProgramRun top = ormid({"mvt", "--nu", "100000", "--lower", "-inf", "--upper", "0"});
  // Half of a symmetric distribution lies below 0. The line feed in the search text below makes
  // 0.5 the whole printed value, not the start of a longer one.
  ASSERT_EQ(top.status, 0) << top.err;
  EXPECT_NE(top.out.find("value   0.5\n"), std::string::npos) << top.out;
}

TEST(CliBatch, JsonGivesTheMeaningOfEveryStatusAndHelpHasTheTable) {
  // 21 variables are beyond the crude method: status 2.
  std::string row;
  // A row lists all lower limits first and then all upper limits: fields 0 to 20 are -1 and fields
  // 21 to 41 are 1.
  for (int i = 0; i < 42; ++i) row += (i == 0 ? "" : ",") + std::string(i < 21 ? "-1" : "1");
  ProgramRun json = ormid({"batch", "-n", "21", "--nu", "3", "--method", "crude", "--json"}, row + "\n");
  // A row that cannot be computed is reported in its own status field; the program itself still
  // ends with 0.
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"status\": 2, \"meaning\": \"dimension or degrees of freedom outside"),
            std::string::npos) << json.out;
  ProgramRun met = ormid({"batch", "-n", "1", "--json"}, "-inf,0\n");
  // The whole text is compared, so a change in spacing, key order or number format of the JSON
  // output breaks this test.
  EXPECT_EQ(met.out, "[\n  {\"row\": 1, \"value\": 0.5, \"error\": 2e-16, \"status\": 0, "
                     "\"meaning\": \"tolerance met\"}\n]\n");
  std::string help = ormid({"batch", "--help"}).out;
  for (const char* line : {"  0  tolerance met", "  1  budget spent", "  2  dimension or degrees",
                           "  3  correlation matrix not positive semidefinite"})
    EXPECT_NE(help.find(line), std::string::npos) << line;
}

TEST(CliCsv, SpreadsheetFilesAreRead) {
  // A byte-order mark, a header line, quoted fields, CR LF line ends.
  std::string file = "\xEF\xBB\xBF\"lower 1\",lower2,upper1,upper2\r\n"
                     "-inf,\"-inf\",0, \"0\" \r\n"
                     "\"-1\",-1,1,1\r\n";
  ProgramRun run = ormid({"batch", "-n", "2", "--corr", "0.5"}, file);
  ASSERT_EQ(run.status, 0) << run.err;
  auto rows = csv_rows(run.out);
  ASSERT_EQ(rows.size(), 2u);
  // The first column is the row number and the second the value. The first data row is the orthant
  // at correlation 0.5, hence 1/3.
  EXPECT_NEAR(rows[0][1], 1.0 / 3, 1e-14);
  EXPECT_EQ(rows[1][0], 2);
  // Without --corr, bvn takes the correlation from the fifth field of each row.
  ProgramRun bvn = ormid({"bvn"}, "\xEF\xBB\xBFL1,L2,U1,U2,R\n-inf,-inf,0,0,\"0.5\"\n");
  ASSERT_EQ(bvn.status, 0) << bvn.err;
  EXPECT_EQ(csv_rows(bvn.out).size(), 1u);

  // Only the first row can be a header; a row with a number in it is data.
  expect_refused({"batch", "-n", "2"}, "lower1,lower2,upper1,upper2\nl1,l2,u1,u2\n",
                 "line 2: lower limit 1: 'l1' is not a number");
  // The 0 and the 1s make this row data, so the x is a bad number and not a column name.
  expect_refused({"batch", "-n", "2"}, "x,0,1,1\n", "line 1: lower limit 1: 'x'");
  expect_refused({"batch", "-n", "2"}, "0,\"0,1,1\n", "line 1: field 2: the quote is not closed");
  expect_refused({"batch", "-n", "2"}, "0,\"0\"x,1,1\n", "line 1: field 2: text after the closing quote");
  // A comma inside quotes belongs to the field.
  expect_refused({"batch", "-n", "2"}, "0,\"0,5\",1,1\n", "line 1: lower limit 2: '0,5' is not a number");
  // An echoed bad field is cut to a readable length.
  std::string junk(5000, 'z');
  ProgramRun cut = ormid({"mvn", "--lower", junk, "--upper", "1"});
  EXPECT_EQ(cut.status, 2);
  // The field alone has 5000 characters; the two searches below check that its start is kept and
  // that dots mark the cut.
  EXPECT_LT(cut.err.size(), 200u) << cut.err.size();
  EXPECT_NE(cut.err.find("'zzzzzzzzzz"), std::string::npos);
  EXPECT_NE(cut.err.find("...' is not a number"), std::string::npos) << cut.err;

  std::string folder = ormid_test::make_temp_folder();
  expect_refused({"batch", "-n", "2", folder}, "", "cannot read " + folder + ": it is a directory");
  expect_refused({"bvn", folder}, "", "it is a directory");
  // rmdir removes empty folders only, so this also relies on the program having left nothing
  // inside.
  rmdir(folder.c_str());
}

TEST(CliCsv, ControlCharactersAndOverlongLinesAreRefusedWithTheLine) {
  expect_refused({"batch", "-n", "2", "-"}, std::string("# limits\n-1,-0.5,1\0xyz,1\n", 24),
                 "line 2: field 3 holds a control character (byte 0x00)");
  // The escape sequence would change a terminal's colour if it were echoed, so the message gives
  // the byte in hexadecimal.
  expect_refused({"bvn"}, "0,0,1,1,0.5\x1b[31m\n", "line 1: field 5 holds a control character (byte 0x1b)");
  // A carriage return is accepted as part of a CR LF line end, as in the spreadsheet test, but not
  // in the middle of a line.
  expect_refused({"batch", "-n", "1"}, "-1\r,1\n", "byte 0x0d");
  // Five million fields on one line: refused by the line length a row of the
  // dimension can have, without holding the line.
  std::string huge;
  // Five million fields of two characters each, "1,", give the 10000000 reserved here.
  huge.reserve(10000000);
  for (int i = 0; i < 5000000; ++i) huge += "1,";
  huge += "\n";
  expect_refused({"batch", "-n", "2"}, huge, "line 1: longer than 606 characters");
  // Two variables need four limits and a row may hold up to six fields; this one has seven.
  expect_refused({"batch", "-n", "2"}, "1,1,1,1,1,1,1\n", "line 1: more than the 6 fields a row can hold");
}

TEST(CliInput, SmallSurprises) {
  // C's strtod reads 0x1p-3 as 0.125, so such text is a valid number to the library function and
  // has to be refused by its form.
  expect_refused({"mvn", "--lower", "0x1p-3", "--upper", "1"}, "", "hexadecimal");
  expect_refused({"batch", "-n", "1"}, "-inf,0X10\n", "line 1: upper limit 1: '0X10' is hexadecimal");
  expect_refused({"bvn", "--lower", "0,0", "--upper", "1,1", "--corr", "0x0"}, "", "hexadecimal");
  ProgramRun help = ormid({"--help"});
  EXPECT_NE(help.out.find("--version"), std::string::npos);
  EXPECT_EQ(ormid({"--version"}).out.compare(0, 6, "ormid "), 0);
  // Each meaning of -n has its long name.
  EXPECT_EQ(ormid({"rule", "jacobi", "--nodes", "2"}).out, ormid({"rule", "jacobi", "-n", "2"}).out);
  EXPECT_EQ(ormid({"sobol", "--count", "3"}).out, ormid({"sobol", "-n", "3"}).out);
  EXPECT_EQ(ormid({"batch", "--dim", "1"}, "-inf,0\n").out, ormid({"batch", "-n", "1"}, "-inf,0\n").out);
}

TEST(CliInput, RowsTypedAtATerminalAreAnnounced) {
  // Standard input has to be a terminal here, which the ormid helper's piped input is not; hence
  // the separate runner.
  ProgramRun typed = ormid_test::run_program_on_terminal(ormid_test::kOrmid, {"bvn"},
                                                          "-inf,-inf,0,0,0.5\n");
  ASSERT_EQ(typed.status, 0) << typed.err;
  // The notice goes to standard error, so standard output still holds nothing but the result rows.
  EXPECT_NE(typed.err.find("ormid bvn: reading rows from standard input"), std::string::npos)
      << typed.err;
  EXPECT_EQ(csv_rows(typed.out).size(), 1u) << typed.out;
  // From a pipe or a file nothing is said.
  EXPECT_TRUE(ormid({"bvn"}, "-inf,-inf,0,0,0.5\n").err.empty());
}

}  // namespace

namespace {

TEST(CliCsv, OtherSeparatorsAreRefusedNotTakenForAHeader) {
  // Semicolon or tab separated, one line: it used to be skipped as column
  // names, with empty output and exit status 0.
  expect_refused({"batch", "-n", "2"}, "-inf;-inf;1;1\n", "line 1: fields separated by semicolons");
  // The first line looks like column names and the second like data, yet the separator is reported
  // before the header rule can skip the first.
  expect_refused({"batch", "-n", "2"}, "l1;l2;u1;u2\n0;0;1;1\n", "fields separated by semicolons");
  expect_refused({"batch", "-n", "2"}, "-inf\t-inf\t1\t1\n", "line 1: fields separated by tabs");
  expect_refused({"bvn"}, "0;0;1;1;0.5\n", "fields separated by semicolons");
  // Quoted text may hold them, and blanks around fields stay allowed.
  ProgramRun quoted = ormid({"batch", "-n", "1"}, "\"a;b\",\"c\td\"\n-inf,\t0\t\n");
  // The separators inside quotes leave two fields without a number, so the first row is taken as a
  // header; the tabs around 0 in the second row are trimmed as blanks.
  EXPECT_EQ(quoted.status, 0) << quoted.err;
  EXPECT_EQ(csv_rows(quoted.out).size(), 1u) << quoted.out;
}

TEST(CliBatch, ABadRowEndsTheRunAfterTheResultsOfTheRowsBeforeIt) {
  // A short and a long input are both tried, so results must not be lost whether few or many rows
  // precede the bad one.
  for (int good : {3, 70000}) {
    std::string input;
    for (int i = 0; i < good; ++i) input += "-inf,-inf,0,0\n";
    input += "0,0,x,1\n";
    for (const char* command : {"batch"}) {
      ProgramRun run = ormid({command, "-n", "2", "--corr", "0.5"}, input);
      EXPECT_EQ(run.status, 2);
      EXPECT_NE(run.err.find("line " + std::to_string(good + 1)), std::string::npos) << run.err;
      EXPECT_EQ(csv_rows(run.out).size(), static_cast<size_t>(good));
    }
  }
  // The third pair fails on its correlation of 2, not on its syntax; the two results before it
  // must still be printed.
  std::string pairs = "0,0,1,1,0.5\n0,0,1,1,0.5\n0,0,1,1,2\n";
  ProgramRun bvn = ormid({"bvn"}, pairs);
  EXPECT_EQ(bvn.status, 2);
  EXPECT_EQ(csv_rows(bvn.out).size(), 2u) << bvn.out;
}

TEST(CliConventions, OneCorrelationForEveryPairAndDfWithItsAliasNu) {
  // A single --corr is the correlation of every pair: the trivariate orthant
  // at 1/2 is 1/4 (1/8 + 3 asin(1/2) / (4 pi)).
  ProgramRun one = ormid({"mvn", "--lower", "-inf,-inf,-inf", "--upper", "0,0,0", "--corr", "0.5"});
  ProgramRun packed =
      ormid({"mvn", "--lower", "-inf,-inf,-inf", "--upper", "0,0,0", "--corr", "0.5,0.5,0.5"});
  ASSERT_EQ(one.status, 0) << one.err;
  // Comparing the full text also requires that two runs without --seed give the same digits.
  EXPECT_EQ(one.out, packed.out);
  double value = std::strtod(one.out.c_str() + one.out.find("value ") + 6, nullptr);
  double error = std::strtod(one.out.c_str() + one.out.find("error ") + 6, nullptr);
  // The program's own error estimate is the tolerance, so the test checks the estimate together
  // with the value.
  EXPECT_LE(std::fabs(value - 0.25), error) << one.out;
  ProgramRun df = ormid({"mvt", "--df", "4", "--lower", "-1,-1", "--upper", "1,2", "--corr", "0.3"});
  ProgramRun nu = ormid({"mvt", "--nu", "4", "--lower", "-1,-1", "--upper", "1,2", "--corr", "0.3"});
  ASSERT_EQ(df.status, 0) << df.err;
  EXPECT_EQ(df.out, nu.out);
  // The two names set one option, so giving both is refused even when the values agree.
  expect_refused({"mvt", "--df", "4", "--nu", "4", "--lower", "0", "--upper", "1"}, "", "given twice");
  ProgramRun q = ormid({"quantile", "--p", "0.95", "-n", "4", "--corr", "0.5", "--tail", "both",
                        "--seed", "1"});
  ASSERT_EQ(q.status, 0) << q.err;
  // Four variables at correlation 0.5 are also what five equal groups give in the Dunnett test
  // below, where the tabled value is 2.44 too.
  EXPECT_NE(q.out.find("quantile     2.44"), std::string::npos) << q.out;
}

TEST(CliHelp, EveryOptionAHelpTextListsIsAccepted) {
  // Each "--option" a command's help lists must not be refused as unknown.
  for (const char* command : {"mvn", "mvt", "batch", "bvn", "quantile"}) {
    ProgramRun help = ormid({command, "--help"});
    size_t at = 0;
    // Two blanks before the dashes mark an entry of the option list, so an option named within
    // running text after a single blank is passed over.
    while ((at = help.out.find("  --", at)) != std::string::npos) {
      // The name ends at a blank, comma, equals sign or line feed. If none follows, end is npos,
      // substr takes the rest and the next search ends the loop.
      size_t end = help.out.find_first_of(" ,=\n", at + 2);
      std::string option = help.out.substr(at + 2, end - at - 2);
      at = end;
      if (option == "--help" || option == "--lib-dir") continue;
      // The value 1 may be wrong for the option and other required options are absent, so the run
      // may well fail; the check below looks only for the complaint about an unknown name.
      ProgramRun run = ormid({command, option, "1"});
      EXPECT_EQ(run.err.find("unknown option"), std::string::npos) << command << " " << option;
    }
  }
  ProgramRun mvn = ormid({"mvn", "--help"});
  EXPECT_EQ(mvn.out.find("mean --delta"), std::string::npos);
  ProgramRun quantile = ormid({"quantile", "--help"});
  EXPECT_NE(quantile.out.find("P(-q <= X_i <= q"), std::string::npos);
}

}  // namespace

namespace {

// Reads the number after the first occurrence of the name; strtod skips the padding blanks. A
// missing name gives NaN, for which every ordered comparison is false, so the caller's EXPECT_LE
// fails instead of passing by accident.
double field(const std::string& out, const std::string& name) {
  size_t at = out.find(name);
  return at == std::string::npos ? std::nan("") : std::strtod(out.c_str() + at + name.size(), nullptr);
}

// Each run is compared with a rounded table entry, so the allowance is the table's rounding plus
// the program's error estimate: for 2.57 that is 0.005 + error. The seed is fixed to keep the runs
// repeatable. The refusals that follow cover options that contradict the chosen comparison.
TEST(CliComparisons, DunnettAndTukeyCriticalValuesOfThePublishedTables) {
  struct Case {
    std::vector<std::string> args;
    double table;  // printed value
    double half;   // half a unit of its last printed digit
  };
  const Case cases[] = {
      // Many-to-one, alpha 0.05, two-sided and one-sided, 10 df.
      {{"--dunnett", "6,6,6", "--df", "10"}, 2.57, 0.005},
      {{"--dunnett", "6,6,6,6,6", "--df", "10", "--alternative", "greater"}, 2.47, 0.005},
      {{"--dunnett", "6,6,6,6,6", "--df", "10", "--alternative", "less"}, -2.47, 0.005},
      {{"--dunnett", "6,6,6,6,6", "--df", "0"}, 2.44, 0.005},
      // Studentized range, alpha 0.05 and 0.01.
      {{"--tukey", "5,5,5", "--df", "10", "--abseps", "1e-5"}, 3.877, 0.0005},
      {{"--tukey", "4,4,4,4", "--df", "0", "--alpha", "0.01", "--abseps", "1e-5"}, 4.403, 0.0005},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"quantile", "--seed", "3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramRun run = ormid(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const double q = field(run.out, "quantile "), error = field(run.out, "error ");
    EXPECT_LE(std::fabs(q - c.table), c.half + error) << run.out;
  }
  // The default df is the pooled one: 5 groups of 6 leave 25.
  EXPECT_EQ(ormid({"quantile", "--dunnett", "6,6,6,6,6"}).out,
            ormid({"quantile", "--dunnett", "6,6,6,6,6", "--df", "25"}).out);
  expect_refused({"quantile", "--dunnett", "5"}, "", "at least two group sizes");
  expect_refused({"quantile", "--tukey", "5,2.5"}, "", "whole numbers");
  expect_refused({"quantile", "--tukey", "3,3,3", "--p", "0.9"}, "", "--p is not taken");
  expect_refused({"quantile", "--tukey", "3,3,3", "--alternative", "less"}, "", "belongs to --dunnett");
  // Two groups of one observation leave 2 - 2 = 0 pooled degrees of freedom, so there is no
  // default to fall back on.
  expect_refused({"quantile", "--dunnett", "1,1"}, "", "give --df");
  expect_refused({"quantile", "--p", "0.9", "-n", "2", "--alpha", "0.1"}, "", "belongs to --dunnett");
  std::string fifteen = "3";
  for (int i = 0; i < 14; ++i) fifteen += ",3";
  // Fifteen groups have 15 * 14 / 2 = 105 pairs, and the message gives that count and not the
  // number of groups.
  expect_refused({"quantile", "--tukey", fifteen}, "", "105 comparisons");
}

}  // namespace

namespace {

TEST(CliDegreesOfFreedom, FractionalDfGoThroughTheLatticeMethodOfLibormid) {
  // P(T <= -0.3) for 3.7 df: 0.390133743565731 (incomplete beta function).
  ProgramRun run = ormid({"mvt", "--df", "3.7", "--lower=-inf", "--upper", "-0.3", "--abseps", "1e-6"});
  ASSERT_EQ(run.status, 0) << run.err;
  const double value = field(run.out, "value "), error = field(run.out, "error ");
  // The reported error is an estimate and not a strict bound, so three times its size is allowed.
  EXPECT_LE(std::fabs(value - 0.390133743565731), 3 * error) << run.out;
  // Fractional degrees of freedom are refused when the crude method is asked for by name; the
  // program does not switch methods silently.
  expect_refused({"mvt", "--df", "3.7", "--method", "crude", "--lower", "0", "--upper", "1"}, "",
                 "not a whole number");
  // A fraction does not widen the range: 0.5 is below the lower end of 1 and is refused for that
  // reason.
  expect_refused({"mvt", "--df", "0.5", "--lower", "0", "--upper", "1"}, "", "outside 1..100000");
  expect_refused({"bvn", "--df", "2.5", "--lower", "0,0", "--upper", "1,1", "--corr", "0"}, "",
                 "not a whole number");
}

}  // namespace

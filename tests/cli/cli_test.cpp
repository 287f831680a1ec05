// The ormid program, run as a user runs it: known values of every
// subcommand checked against closed forms, refusals of malformed input,
// batches from standard input, and how the libraries are found.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli_support.h"

namespace {

using ormid_test::csv_rows;
using ormid_test::ormid;
using ormid_test::ProgramRun;
using ormid_test::run_program;

// Binding a reference reads nothing, so it does not matter whether kOrmid, defined in another
// source file, is constructed before this line runs; a copy would depend on that order. Tests need
// the path itself where ormid() does not fit: to build a shell command and to copy the program
// elsewhere.
const std::string& kProgram = ormid_test::kOrmid;
const double kPi = 3.14159265358979323846;

// The number after `key` in "key   number" output lines.
double field(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // The key must start the line and be followed by a space, so "value" does not match a line
    // that begins "log value". strtod then skips the padding between key and number.
    if (line.compare(0, key.size() + 1, key + " ") == 0) return std::strtod(line.c_str() + key.size(), nullptr);
  }
  // A function that returns a number cannot use the ASSERT macros, which return without a value,
  // so the failure is recorded here and the test goes on.
  ADD_FAILURE() << "no line '" << key << "' in:\n" << text;
  // NaN also fails the caller's own comparison, whatever value and tolerance it expects.
  return NAN;
}

// erfc keeps its relative accuracy in the lower tail, where 1 + erf would cancel to few digits. At
// x = 0 it gives 0.5 * erfc(0) = 0.5.
double normal_cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// P(T <= 1) for Student t with 3 degrees of freedom: with theta = atan(1/sqrt 3)
// = pi/6, 1/2 + (theta + sin theta cos theta) / pi = 2/3 + sqrt(3) / (4 pi).
const double kStudent3At1 = 2.0 / 3.0 + std::sqrt(3.0) / (4 * kPi);

TEST(CliRectangle, TrivariateOrthantIsOneQuarterForNormalAndEveryTMethod) {
  // P(X <= 0) for three variables with correlations 1/2:
  // 1/8 + 3 asin(1/2) / (4 pi) = 1/4, for the normal and every central t.
  ProgramRun normal = ormid({"mvn", "--lower", "-inf,-inf,-inf", "--upper", "0,0,0", "--corr",
                             "0.5,0.5,0.5", "--abseps", "1e-4"});
  ASSERT_EQ(normal.status, 0) << normal.err;
  // Five times the requested --abseps: the program meets its tolerance by its own error estimate,
  // so the true error gets some room here.
  EXPECT_NEAR(field(normal.out, "value"), 0.25, 5e-4);
  EXPECT_NE(normal.out.find("status  0 (tolerance met)"), std::string::npos) << normal.out;
  for (const char* method : {"lattice", "crude", "korobov", "subregion", "spherical"}) {
    // The same correlations as above, now written as the full matrix of nine numbers instead of
    // the three packed ones, so both forms of --corr are covered.
    ProgramRun t = ormid({"mvt", "--nu", "5", "--method", method, "--lower", "-inf,-inf,-inf",
                          "--upper", "0,0,0", "--corr", "1,0.5,0.5,0.5,1,0.5,0.5,0.5,1",
                          "--abseps", "1e-3", "--maxpts", "400000"});
    ASSERT_EQ(t.status, 0) << method << ": " << t.err;
    EXPECT_NEAR(field(t.out, "value"), 0.25, 5e-3) << method;
    // The reported error is checked too: a good value with a useless error estimate would
    // otherwise pass.
    EXPECT_LT(field(t.out, "error"), 5e-3) << method;
  }
}

TEST(CliRectangle, OneVariableIsTheUnivariateDistribution) {
  ProgramRun normal = ormid({"mvn", "--lower", "-1.96", "--upper", "1.96"});
  ASSERT_EQ(normal.status, 0) << normal.err;
  // No --abseps is given, yet agreement to 1e-12 is demanded: with one variable the answer has to
  // come from the distribution function, not from sampling to a default tolerance.
  EXPECT_NEAR(field(normal.out, "value"), normal_cdf(1.96) - normal_cdf(-1.96), 1e-12);
  for (const char* method : {"lattice", "crude", "korobov", "subregion", "spherical"}) {
    // One variable has no correlations, so --corr is left out. The limit 1 is chosen because
    // kStudent3At1 gives that probability in closed form, about 0.8045.
    ProgramRun t = ormid({"mvt", "--nu", "3", "--method", method, "--lower", "-inf", "--upper", "1"});
    ASSERT_EQ(t.status, 0) << method << ": " << t.err;
    EXPECT_NEAR(field(t.out, "value"), kStudent3At1, 1e-10) << method;
  }
}

TEST(CliRectangle, ExplicitCodesAndDimensionAndJson) {
  // Code 1 leaves the upper limit unread: P(X1 >= 0, X2 >= 0) at r = 0.5 is 1/3.
  ProgramRun run = ormid({"mvn", "-n", "2", "--lower", "0,0", "--upper", "123,abc_is_not_read",
                          "--infin", "1,1", "--corr", "0.5", "--json"});
  EXPECT_EQ(run.status, 2);  // the upper limits must still be numbers
  // The upper limits now parse but lie below the lower ones. If code 1 let them be read, the box
  // from 0 to -5 could not give 1/3.
  run = ormid({"mvn", "-n", "2", "--lower", "0,0", "--upper", "-5,-5", "--infin", "1,1",
               "--corr", "0.5", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  // A find result of 0 means the output starts with this text, so fifteen digits of 1/4 +
  // asin(0.5) / (2 pi) = 1/4 + 1/12 are compared as printed.
  EXPECT_EQ(run.out.find("{\"value\": 0.333333333333333"), 0u) << run.out;
  EXPECT_NE(run.out.find("\"status\": 0, \"meaning\": \"tolerance met\"}"), std::string::npos);
}

TEST(CliRectangle, NonCentralityShiftsTheNormalMean) {
  // P(X + 1 <= 1) = P(X <= 0) = 1/2 for one variable.
  ProgramRun run = ormid({"mvn", "--lower", "-inf", "--upper", "1", "--delta", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NEAR(field(run.out, "value"), 0.5, 1e-12);
}

TEST(CliRectangle, RoutineStatusIsReportedWithItsMeaning) {
  // 21 variables are beyond the crude method: status 2, value 0, error 1.
  std::string lower = "0", upper = "1";
  // The strings already hold one limit, so counting from 1 appends twenty more and gives 21.
  for (int i = 1; i < 21; ++i) {
    lower += ",0";
    upper += ",1";
  }
  ProgramRun run = ormid({"mvt", "--nu", "2", "--method", "crude", "--lower", lower, "--upper", upper});
  // The exit status stays 0: the program ran and reports the routine's verdict in its output. Exit
  // status 2 is what the malformed-input tests expect, and is unrelated to the status 2 printed
  // here.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(field(run.out, "value"), 0);
  EXPECT_EQ(field(run.out, "error"), 1);
  EXPECT_NE(run.out.find("status  2 (dimension or degrees of freedom outside"), std::string::npos)
      << run.out;
}

TEST(CliRectangle, EachLibraryAnswersItsOwnMethods) {
  std::vector<std::string> problem = {"--nu", "3", "--lower", "-inf", "--upper", "1"};
  // head is taken by value because the shared problem is appended to it; problem itself stays
  // unchanged for the next call.
  auto with = [&](std::vector<std::string> head) {
    head.insert(head.end(), problem.begin(), problem.end());
    return ormid(head);
  };
  ProgramRun mvt1 = with({"mvt", "--library", "mvt1", "--method", "subregion"});
  ASSERT_EQ(mvt1.status, 0) << mvt1.err;
  EXPECT_NEAR(field(mvt1.out, "value"), kStudent3At1, 1e-10);
  // Without --method the program has to pick one that mvt2 offers. The last check of this test
  // shows that asking mvt2 for crude is refused.
  ProgramRun mvt2 = with({"mvt", "--library", "mvt2"});
  ASSERT_EQ(mvt2.status, 0) << mvt2.err;
  EXPECT_NEAR(field(mvt2.out, "value"), kStudent3At1, 1e-10);
  // The method exists in another library, so this tests the pairing of library and method, and the
  // message must name both.
  ProgramRun missing = with({"mvt", "--library", "mvt1", "--method", "lattice"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("libormid-mvt1 has no lattice method"), std::string::npos) << missing.err;
  EXPECT_EQ(with({"mvt", "--library", "mvt2", "--method", "crude"}).status, 2);
}

// Everything printed before the first value. Tests compare the start of the output with it and
// then read the number from the character just after it, so it must match the program's spacing
// exactly.
const std::string kFirstJsonRow = "[\n  {\"row\": 1, \"value\": ";

// Orthants and squares of two variables: the lattice integrator answers
// them in closed form through the bivariate functions.
TEST(CliBatch, RowsFromStandardInputAsCsvAndJson) {
  // Six lines but four problems: the comment and the blank line are skipped. A row is both lower
  // limits, then both upper limits, then optionally one code per variable; the last two rows carry
  // codes, 2,2 for both limits in force and 0,0 for the upper limit alone.
  std::string rows = "# lower1,lower2,upper1,upper2[,codes]\n-inf,-inf,0,0\n\n0,0,inf,inf\n"
                     "-1,-1,1,1,2,2\n9,9,0,0,0,0\n";
  ProgramRun csv = ormid({"batch", "-n", "2", "--corr", "0.5", "-"}, rows);
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_TRUE(csv.err.empty()) << csv.err;
  // 23 is the length of the header with its newline.
  EXPECT_EQ(csv.out.compare(0, 23, "row,value,error,status\n"), 0) << csv.out;
  auto results = csv_rows(csv.out);
  ASSERT_EQ(results.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(results[i][0], i + 1);
  EXPECT_NEAR(results[0][1], 1.0 / 3, 1e-14);
  // The upper orthant has the same probability as the lower one, because the distribution is
  // symmetric about 0.
  EXPECT_NEAR(results[1][1], 1.0 / 3, 1e-14);
  EXPECT_NEAR(results[3][1], 1.0 / 3, 1e-14);  // codes 0: the lower limits 9 are unread
  EXPECT_GT(results[2][1], 0.0);
  // Correlation 0.5 has no simple closed form for the square, so the value is only bounded: both
  // variables lying in [-1, 1] is less likely than one of them, about 0.683.
  EXPECT_LT(results[2][1], normal_cdf(1) - normal_cdf(-1));
  EXPECT_EQ(results[2][3], 0);

  // Independent variables: the square [-1, 1]^2 is (2 Phi(1) - 1)^2.
  ProgramRun json = ormid({"batch", "-n", "2", "--json"}, "-1,-1,1,1\n");
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out.compare(0, kFirstJsonRow.size(), kFirstJsonRow), 0) << json.out;
  double square = std::pow(normal_cdf(1) - normal_cdf(-1), 2);
  EXPECT_NEAR(std::strtod(json.out.c_str() + kFirstJsonRow.size(), nullptr), square, 1e-14) << json.out;
  // Input with no problems in it is not an error; it gives an empty JSON array, so a reader of the
  // output still gets valid JSON.
  EXPECT_EQ(ormid({"batch", "-n", "2", "--json"}, "# nothing\n").out, "[]\n");
}

TEST(CliBatch, RowsFromAFileThroughAClassicMethod) {
  std::string folder = ormid_test::make_temp_folder();
  std::string path = folder + "/rows.csv";
  // With one variable a row is just lower,upper. The same problem appears twice to show that a
  // second solve in the same process gives the same answer within tolerance.
  ormid_test::write_file(path, "-inf,1\n-inf,1\n");
  ProgramRun run = ormid({"batch", "-n", "1", "--nu", "3", "--method", "korobov", path});
  ASSERT_EQ(run.status, 0) << run.err;
  auto results = csv_rows(run.out);
  ASSERT_EQ(results.size(), 2u);
  for (const auto& row : results) EXPECT_NEAR(row[1], kStudent3At1, 1e-10);
  // The file goes first, since rmdir removes only an empty folder.
  unlink(path.c_str());
  rmdir(folder.c_str());
  // The folder has just been removed, so this path cannot exist.
  ProgramRun missing = ormid({"batch", "-n", "1", folder + "/none.csv"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
}

TEST(CliBatch, LongBatchShowsProgressOnlyOnATerminal) {
  std::string rows;
  for (int i = 0; i < 300; ++i) rows += "-inf,-inf,0,0\n";
  ProgramRun plain = ormid({"batch", "-n", "2", "--corr", "0.5"}, rows);
  ASSERT_EQ(plain.status, 0) << plain.err;
  // Standard error is captured here rather than shown on a terminal, so even 300 rows must leave
  // it empty. The input argument is also omitted, which makes batch read standard input as "-"
  // does.
  EXPECT_TRUE(plain.err.empty());
  EXPECT_EQ(csv_rows(plain.out).size(), 300u);

  // GTEST_SKIP returns from the test at this point, so the checks above have still been made on
  // systems without the tool.
  if (access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/script to give a terminal";
  std::string folder = ormid_test::make_temp_folder();
  ormid_test::write_file(folder + "/rows.csv", rows);
  // The results go to a file inside the command itself, so what reaches the terminal is the
  // progress display and not the CSV.
  std::string command = kProgram + " batch -n 2 --corr 0.5 " + folder + "/rows.csv > " + folder +
                        "/out.csv";
  // script runs the command on a terminal of its own: -q drops its start and end messages, -e
  // passes on the command's exit status and -c gives the command. The session record goes to
  // /dev/null.
  ProgramRun terminal = run_program("/usr/bin/script", {"-qec", command, "/dev/null"});
  ASSERT_EQ(terminal.status, 0) << terminal.err;
  // A terminal does not keep the two streams apart, so what the program writes to its standard
  // error arrives in script's standard output.
  EXPECT_NE(terminal.out.find("100% 300 rows"), std::string::npos) << terminal.out;
  std::string out = ormid_test::read_file(folder + "/out.csv");
  EXPECT_EQ(out, plain.out);  // solving in slices changes no result
  unlink((folder + "/rows.csv").c_str());
  unlink((folder + "/out.csv").c_str());
  rmdir(folder.c_str());
}

TEST(CliBivariate, OneProblemAndRowsFromStandardInput) {
  ProgramRun one = ormid({"bvn", "--lower", "-inf,-inf", "--upper", "0,0", "--corr", "-0.5"});
  ASSERT_EQ(one.status, 0) << one.err;
  // A single problem prints its value first with no label, so the number is read from the start of
  // the output. The expected value is 1/4 + asin(-0.5) / (2 pi) = 1/4 - 1/12.
  EXPECT_NEAR(std::strtod(one.out.c_str(), nullptr), 1.0 / 6, 1e-15);

  // Orthants 1/4 + asin(r) / (2 pi) for the normal and every t; explicit codes.
  ProgramRun rows = ormid({"bvn", "--nu", "4", "--library", "mvt2"},
                          "-inf,-inf,0,0,0.5\n0,0,inf,inf,-0.5\n5,5,0,0,0.3,0,0\n");
  ASSERT_EQ(rows.status, 0) << rows.err;
  auto results = csv_rows(rows.out);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_NEAR(results[0][1], 1.0 / 3, 1e-14);
  EXPECT_NEAR(results[1][1], 1.0 / 6, 1e-14);
  EXPECT_NEAR(results[2][1], 0.25 + std::asin(0.3) / (2 * kPi), 1e-14);

  ProgramRun json = ormid({"bvn", "--json", "--lower", "-1,-1", "--upper", "1,1", "--corr", "0"});
  ASSERT_EQ(json.status, 0) << json.err;
  // With --json even a single problem is printed as an array holding row 1, so it shares the start
  // of the batch output.
  EXPECT_EQ(json.out.compare(0, kFirstJsonRow.size(), kFirstJsonRow), 0) << json.out;
  EXPECT_NEAR(std::strtod(json.out.c_str() + kFirstJsonRow.size(), nullptr),
              std::pow(normal_cdf(1) - normal_cdf(-1), 2), 1e-14);
}

// nodes and weights run in parallel, in the order the program prints them, which is ascending by
// node. Both are empty when the rule has no nodes.
struct RuleCase {
  std::vector<std::string> args;
  std::vector<double> nodes, weights;
};

TEST(CliRule, KnownRulesOfEveryKind) {
  const double s3 = std::sqrt(3.0), s2 = std::sqrt(2.0);
  // The weights belong to probability densities, so they add up to 1 in each rule that has nodes:
  // for laguerre, (2 + s2) / 4 + (2 - s2) / 4 = 1. For radau and lobatto -n leaves out the fixed
  // end nodes, so lobatto with -n 1 prints three rows.
  const RuleCase cases[] = {
      // Uniform density: Gauss-Legendre on (0, 1).
      {{"rule", "jacobi", "-n", "2"}, {0.5 - 0.5 / s3, 0.5 + 0.5 / s3}, {0.5, 0.5}},
      // Beta(2, 1) density 2u: one node at the mean 2/3.
      {{"rule", "jacobi", "-n", "1", "--alpha", "1"}, {2.0 / 3}, {1}},
      {{"rule", "laguerre", "-n", "2"}, {2 - s2, 2 + s2}, {(2 + s2) / 4, (2 - s2) / 4}},
      {{"rule", "hermite", "-n", "2"}, {-1 / s2, 1 / s2}, {0.5, 0.5}},
      // Radau with one free node, exact to degree 2 for the uniform density.
      {{"rule", "radau", "-n", "1"}, {0, 2.0 / 3}, {0.25, 0.75}},
      // Lobatto with one free node is Simpson's rule.
      {{"rule", "lobatto", "-n", "1"}, {0, 0.5, 1}, {1.0 / 6, 2.0 / 3, 1.0 / 6}},
      {{"rule", "lobatto", "-n", "0"}, {0, 1}, {0.5, 0.5}},
      {{"rule", "hermite", "-n", "0"}, {}, {}},
  };
  for (const RuleCase& c : cases) {
    ProgramRun run = ormid(c.args);
    // Relies on the layout of the cases above: args[1] is the kind of rule and args[3] the number
    // after -n.
    std::string name = c.args[1] + " " + c.args[3];
    ASSERT_EQ(run.status, 0) << name << ": " << run.err;
    EXPECT_EQ(run.out.compare(0, 12, "node,weight\n"), 0) << run.out;
    auto rows = csv_rows(run.out);
    // Must stop the test on a mismatch, because the loop below indexes the expected nodes and
    // weights by row.
    ASSERT_EQ(rows.size(), c.nodes.size()) << name;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_NEAR(rows[i][0], c.nodes[i], 1e-14) << name << " node " << i;
      EXPECT_NEAR(rows[i][1], c.weights[i], 1e-14) << name << " weight " << i;
    }
  }
  ProgramRun json = ormid({"rule", "hermite", "-n", "1", "--json"});
  // The whole text is compared, so the node must print as a plain 0, not as -0 or a tiny rounding
  // remainder.
  EXPECT_EQ(json.out, "[\n  {\"node\": 0, \"weight\": 1}\n]\n");
}

TEST(CliRule, ParameterAtOrBelowMinusOneIsRefusedBeforeTheLibraryEndsTheProcess) {
  // Besides values at or below -1 the list has nan, which slips through a test such as x <= -1
  // because its comparisons are false, and inf. A --beta of 0 is above -1 and still refused for
  // laguerre. The last four cases are sizes out of range, an unknown kind and a missing kind.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"rule", "jacobi", "-n", "2", "--alpha", "-1"},
           {"rule", "lobatto", "-n", "2", "--beta", "-3"},
           {"rule", "laguerre", "-n", "2", "--alpha", "nan"},
           {"rule", "hermite", "-n", "2", "--alpha", "inf"},
           {"rule", "laguerre", "-n", "2", "--beta", "0"},
           {"rule", "jacobi", "-n", "1001"},
           {"rule", "jacobi", "-n", "-1"},
           {"rule", "gauss", "-n", "2"},
           {"rule", "-n", "2"}}) {
    ProgramRun run = ormid(args);
    EXPECT_EQ(run.status, 2) << args[1] << " " << args.back();
    // The exit status alone does not show who refused. The message must carry the program's own
    // prefix and must not contain this text.
    EXPECT_EQ(run.err.find("Gauss package"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.compare(0, 7, "ormid: "), 0) << run.err;
  }
}

TEST(CliSobol, FirstPointsFormANet) {
  ProgramRun run = ormid({"sobol", "--dim", "2", "--count", "4"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.compare(0, 6, "x1,x2\n"), 0);
  auto points = csv_rows(run.out);
  ASSERT_EQ(points.size(), 4u);
  // Exact equality is right here: 0.5 is a binary fraction, so neither computing nor printing it
  // rounds.
  EXPECT_EQ(points[0][0], 0.5);
  EXPECT_EQ(points[0][1], 0.5);
  // The sequence starts after the origin; the origin and the first three
  // points of a two-dimensional Sobol sequence put exactly one point in each
  // quarter square.
  int seen[2][2] = {{1, 0}, {0, 0}};
  // Three of the four points are used, since the origin is already counted in seen[0][0] and
  // together they make the four points of the net.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(points[i].size(), 2u);
    // Each comparison gives 0 or 1 and so picks a half of the square: the point (0.5, 0.5) adds to
    // seen[1][1]. A coordinate of exactly 0.5 belongs to the upper half.
    ++seen[points[i][0] >= 0.5][points[i][1] >= 0.5];
  }
  for (auto& row : seen)
    for (int count : row) EXPECT_EQ(count, 1);
  // A second run restarts the sequence.
  EXPECT_EQ(ormid({"sobol", "--dim", "2", "--count", "4"}).out, run.out);
  // For sobol -d is the dimension and -n the number of points, unlike mvn and batch, where -n is
  // the dimension. This therefore asks for one point with six coordinates.
  ProgramRun json = ormid({"sobol", "-d", "6", "-n", "1", "--json"});
  EXPECT_EQ(json.out, "[\n  [0.5, 0.5, 0.5, 0.5, 0.5, 0.5]\n]\n");
}

TEST(CliDemo, TourPrintsTheValuesToCheckByEye) {
  ProgramRun run = ormid({"demo"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The expected texts are closed forms rounded as the tour prints them: 0.211325 is 0.5 - 0.5 /
  // sqrt(3) and 0.853553 is (2 + sqrt(2)) / 4.
  for (const char* text : {"r =  0.5  value 0.333333333333333", "r = -0.5  value 0.166666666666667",
                           "nodes  0.211325  0.788675   weights 0.500000 0.500000",
                           "nodes  0.585786  3.414214   weights 0.853553 0.146447",
                           "nodes -0.707107  0.707107   weights 0.500000 0.500000",
                           "(0.5, 0.5)"})
    EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
  for (const char* method : {"lattice", "crude", "korobov", "subregion", "spherical"}) {
    // The search starts at the "Student t" heading, so a method name earlier in the tour is not
    // taken by mistake. If the heading is absent, the outer search starts past the end, finds
    // nothing and the assertion below stops the test.
    size_t at = run.out.find(std::string("  ") + method + " ", run.out.find("Student t"));
    ASSERT_NE(at, std::string::npos) << method;
    size_t value = run.out.find("value ", at);
    // The 6 steps over "value " to the number.
    EXPECT_NEAR(std::strtod(run.out.c_str() + value + 6, nullptr), 0.25, 3e-3) << method;
  }
}

TEST(CliInput, MalformedInputGetsOneLineAndStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  };
  // One limit more than the hundred that the program accepts, so this tests the boundary itself.
  std::string many_limits = "0";
  for (int i = 1; i < 101; ++i) many_limits += ",0";
  // The message is a fragment that must occur in the error, so a case shows that the intended
  // check refused it and not some other one. Cases with rows in the second member test standard
  // input, where the message must also name the line.
  const Case cases[] = {
      {{"mvn", "--lower", "0,x", "--upper", "1,1"}, "", "'x' is not a number"},
      {{"mvn", "--lower", "0,1e999", "--upper", "1,1"}, "", "out of range"},
      {{"mvn", "--lower", "0,nan", "--upper", "1,1"}, "", "not-a-number"},
      {{"mvn", "--lower", "0,,1", "--upper", "1,1,1"}, "", "a number is missing"},
      {{"mvn", "--lower", "0,0", "--upper", "1"}, "", "--upper has 1 limits, --lower 2"},
      {{"mvn", "-n", "3", "--lower", "0,0", "--upper", "1,1"}, "", "2 limits for dimension 3"},
      {{"mvn", "--lower", many_limits, "--upper", many_limits}, "", "101 limits; no method takes more than 100"},
      {{"mvn", "--lower", "0,0", "--upper", "1,1", "--infin", "2"}, "", "--infin has 1 codes"},
      {{"mvn", "--lower", "0,0", "--upper", "1,1", "--infin", "2,5"}, "", "outside -1..2"},
      {{"mvn", "--lower", "0,0,0", "--upper", "1,1,1", "--corr", "0.1,0.2"}, "",
       "need 3 packed or 9 full-matrix correlations, got 2"},
      {{"mvn", "--lower", "0,0", "--upper", "1,1", "--corr", "1,0.5,0.4,1"}, "", "not symmetric"},
      {{"mvn", "--lower", "0,0", "--upper", "1,1", "--corr", "0.9,0.5,0.5,1"}, "", "diagonal"},
      {{"mvn", "--lower", "0,0", "--upper", "1,1", "--corr", "1.5"}, "", "outside [-1, 1]"},
      {{"mvn", "--lower", "0", "--upper", "1", "--delta", "1,2"}, "", "1 non-centralities needed"},
      {{"mvn", "--lower", "0", "--upper", "1", "--method", "quasi"}, "", "unknown method"},
      {{"mvn", "--lower", "0", "--upper", "1", "--method", "crude"}, "", "Student t probabilities only"},
      {{"mvn", "--lower", "0", "--upper", "1", "--nu", "3"}, "", "--df (or --nu) belongs to ormid mvt"},
      {{"mvn", "--lower", "0", "--upper", "1", "--maxpts", "1e10"}, "", "outside 1..2147483647"},
      {{"mvn", "--lower", "0", "--upper", "1", "--abseps", "-1"}, "", "must not be negative"},
      {{"mvn", "--upper", "1"}, "", "--lower and --upper are required"},
      {{"mvn", "--lower"}, "", "--lower needs a value"},
      {{"mvn", "--lower", "0", "--lower", "0"}, "", "given twice"},
      {{"mvn", "--frobnicate"}, "", "unknown option --frobnicate"},
      {{"mvt", "--lower", "0", "--upper", "1"}, "", "--df (degrees of freedom) is required"},
      {{"mvt", "--nu", "2.5", "--method", "korobov", "--lower", "0", "--upper", "1"}, "", "not a whole number"},
      {{"mvt", "--nu", "0", "--lower", "0", "--upper", "1"}, "", "outside 1.."},
      {{"mvt", "--nu", "3", "--lower", "0", "--upper", "1", "--library", "mvt9"}, "", "unknown library"},
      {{"batch"}, "", "--dim (the dimension of every row) is required"},
      {{"batch", "-n", "100000"}, "", "--dim: 100000 is outside 1..100"},
      {{"batch", "-n", "2"}, "0,0,1\n", "line 1: 3 fields"},
      {{"batch", "-n", "2"}, "0,0,1,1,2,7\n", "line 1: code 2 (infinity code): 7 is outside -1..2"},
      {{"batch", "-n", "2", "--corr", "0.5,0.5"}, "", "need 1 packed or 4 full-matrix"},
      {{"bvn"}, "0,0,1,1\n", "line 1: 4 fields"},
      {{"bvn"}, "0,0,1,1,1.5\n", "line 1: R: correlation 1.5 is outside [-1, 1]"},
      {{"bvn", "--lower", "0", "--upper", "1,1", "--corr", "0"}, "", "--lower needs 2 limits, got 1"},
      {{"bvn", "--lower", "0,0", "--upper", "1,1"}, "", "--corr (the correlation) is required"},
      {{"bvn", "--nu", "-2"}, "", "outside 0.."},
      {{"sobol", "--dim", "7"}, "", "--dim: 7 is outside 1..6"},
      {{"sobol", "--count", "2e9"}, "", "--count: 2e9 is outside"},
      {{"sobol", "extra"}, "", "unexpected argument 'extra'"},
      {{"demo", "now"}, "", "unexpected argument 'now'"},
      {{"tour"}, "", "unknown command 'tour'"},
      {{}, "", "no command given"},
  };
  for (const Case& c : cases) {
    ProgramRun run = ormid(c.args, c.input);
    std::string line = c.args.empty() ? "(none)" : c.args[0];
    // Rebuilds the command line, so a failure in this long table names the case that caused it.
    for (size_t i = 1; i < c.args.size(); ++i) line += " " + c.args[i];
    EXPECT_EQ(run.status, 2) << line;
    // Nothing may reach standard output, not even the CSV header: a batch whose row "0,0,1" has
    // too few fields must be refused before printing starts.
    EXPECT_TRUE(run.out.empty()) << line << ": " << run.out;
    EXPECT_EQ(run.err.compare(0, 7, "ormid: "), 0) << line << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << line << ": " << run.err;
    // The first newline has to be the last character. For an empty message both sides would be
    // npos and agree, so this check leans on the prefix check above.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << line << ": one line expected: " << run.err;
  }
}

TEST(CliInput, HelpOnEverySubcommand) {
  for (const char* command : {"mvn", "mvt", "batch", "bvn", "rule", "sobol", "quantile", "demo"}) {
    ProgramRun run = ormid({command, "--help"});
    EXPECT_EQ(run.status, 0) << command;
    // Help that was asked for is a result: it goes to standard output with status 0, unlike the
    // usage errors above, which go to standard error with status 2.
    EXPECT_EQ(run.out.find(std::string("usage: ormid ") + command), 0u) << run.out;
    EXPECT_TRUE(run.err.empty()) << run.err;
    EXPECT_EQ(ormid({command, "-h"}).out, run.out);
  }
  ProgramRun top = ormid({"--help"});
  EXPECT_EQ(top.status, 0);
  EXPECT_NE(top.out.find("ORMID_LIB_DIR"), std::string::npos);
}

// A copy of the program outside the build tree has no library folder of its
// own; it then tries --lib-dir, then ORMID_LIB_DIR.
TEST(CliLibraries, FoundThroughTheOptionThenTheEnvironment) {
  std::string folder = ormid_test::make_temp_folder();
  std::string copy = folder + "/ormid";
  ormid_test::write_file(copy, ormid_test::read_file(kProgram));
  // The copy was written as an ordinary file; the owner needs execute permission before it can be
  // run.
  ASSERT_EQ(chmod(copy.c_str(), 0700), 0);
  std::vector<std::string> problem = {"mvn", "--lower", "-inf", "--upper", "0"};
  ormid_test::Environment no_env;
  // Removes a setting that the person running the tests may have, which would otherwise let the
  // copy find its library.
  no_env.unset = {"ORMID_LIB_DIR"};

  ProgramRun missing = run_program(copy, problem, "", no_env);
  EXPECT_EQ(missing.status, 2);
  // The list of searched places must begin with the copy's own folder, which shows that the
  // program looks relative to where it stands.
  EXPECT_NE(missing.err.find("cannot find libormid-mvt.so (searched " + folder + "/"),
            std::string::npos) << missing.err;
  EXPECT_EQ(missing.err.find('\n'), missing.err.size() - 1);

  std::vector<std::string> with_option = {"--lib-dir", ORMID_MVT_LIB_DIR};
  // --lib-dir stands before the subcommand here, so the problem is appended after it.
  with_option.insert(with_option.end(), problem.begin(), problem.end());
  ProgramRun option = run_program(copy, with_option, "", no_env);
  ASSERT_EQ(option.status, 0) << option.err;
  EXPECT_NEAR(field(option.out, "value"), 0.5, 1e-15);

  ormid_test::Environment env;
  // The variable holds several folders separated by colons. The first does not exist, so the
  // search has to pass over it and go on to the second.
  env.set = {{"ORMID_LIB_DIR", std::string("/nonexistent:") + ORMID_MVT_LIB_DIR}};
  // This folder exists but holds just the program copy, so the option finds nothing and the
  // environment must be tried next. It also covers the --option=value spelling.
  std::vector<std::string> empty_option = {"--lib-dir=" + folder};
  empty_option.insert(empty_option.end(), problem.begin(), problem.end());
  ProgramRun from_env = run_program(copy, empty_option, "", env);
  ASSERT_EQ(from_env.status, 0) << from_env.err;
  EXPECT_NEAR(field(from_env.out, "value"), 0.5, 1e-15);

  // The quadrature library is not in that folder.
  ProgramRun no_quad = run_program(copy, {"rule", "jacobi", "-n", "2"}, "", env);
  EXPECT_EQ(no_quad.status, 2);
  EXPECT_NE(no_quad.err.find("cannot find libormid-quad.so"), std::string::npos) << no_quad.err;

  // A file of that name that is not a library.
  std::string fake = ormid_test::make_temp_folder();
  ormid_test::write_file(fake + "/libormid-mvt.so", "not a library");
  ProgramRun broken = run_program(copy, {"--lib-dir", fake, "mvn", "--lower", "0", "--upper", "1"},
                                  "", no_env);
  EXPECT_EQ(broken.status, 2);
  // The message says "cannot load", not "cannot find": a file with the right name was found, and
  // its content is what fails.
  EXPECT_NE(broken.err.find("cannot load " + fake + "/libormid-mvt.so"), std::string::npos)
      << broken.err;
  unlink((fake + "/libormid-mvt.so").c_str());
  rmdir(fake.c_str());
  unlink(copy.c_str());
  rmdir(folder.c_str());
}

}  // namespace

namespace {

// Independent variables: log P is the sum of the log tails, far beyond
// where P underflows (Q(20)^3 is about 1e-266, Q(40)^3 1e-1048).
TEST(CliLog, LogProbabilitiesOfTheTiltedAndAutomaticMethods) {
  // Q(20) is about 3e-89, still well within the range of a double, so its logarithm, about -203.9,
  // can be taken directly.
  const double tail20 = std::log(0.5 * std::erfc(20 / std::sqrt(2.0)));
  ProgramRun tilted = ormid({"mvn", "--lower", "20,20,20", "--upper", "inf,inf,inf", "--log",
                             "--method", "tilted", "--abseps", "1e-6"});
  ASSERT_EQ(tilted.status, 0) << tilted.err;
  // An absolute error in the logarithm is a relative error in the probability, so 1e-6 here means
  // about six correct digits of P.
  EXPECT_NEAR(field(tilted.out, "log value"), 3 * tail20, 1e-6) << tilted.out;
  EXPECT_NE(tilted.out.find("status     0"), std::string::npos) << tilted.out;
  ProgramRun chosen = ormid({"mvt", "--lower", "30,30,30", "--upper", "inf,inf,inf", "--corr",
                             "0.5,0.5,0.5", "--nu", "4", "--log", "--method", "auto", "--json"});
  ASSERT_EQ(chosen.status, 0) << chosen.err;
  // With --method auto the output names the method that was picked, and for this far tail it must
  // be the tilted one.
  EXPECT_NE(chosen.out.find("\"method\": \"tilted\""), std::string::npos) << chosen.out;
  EXPECT_NE(chosen.out.find("\"log_value\": "), std::string::npos) << chosen.out;
  ProgramRun batch = ormid({"batch", "-n", "3", "--log", "--method", "tilted", "-"},
                           "40,40,40,inf,inf,inf\n0,0,0,inf,inf,inf\n");
  ASSERT_EQ(batch.status, 0) << batch.err;
  EXPECT_EQ(batch.out.compare(0, 31, "row,log_value,log_error,status\n"), 0) << batch.out;
  auto rows = csv_rows(batch.out);
  ASSERT_EQ(rows.size(), 2u);
  // log Q(40) is written out as a constant because Q(40) itself, near 1e-350, is below the
  // smallest double; the erfc formula used for tail20 would give log(0).
  EXPECT_NEAR(rows[0][1], 3 * -804.60844201375378817, 1e-8);
  // The second row is an ordinary orthant, (1/2)^3, and shows that an extreme row before it does
  // not disturb the next. No --abseps is given, hence the looser tolerance.
  EXPECT_NEAR(rows[1][1], 3 * std::log(0.5), 1e-4);
  // The methods of libormid alone refuse the five libraries.
  EXPECT_NE(ormid({"mvn", "--lower", "0", "--upper", "1", "--method", "tilted", "--library",
                   "mvt"}).status, 0);
}

}  // namespace

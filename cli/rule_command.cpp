// ormid rule: nodes and weights of the Gauss rules of libormid-quad.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cli/bad_input.h"
#include "cli/commands.h"
#include "cli/libraries.h"
#include "cli/numbers.h"
#include "cli/options.h"
#include "cli/output.h"

namespace ormid_cli {

namespace {

// Larger rules are refused: the rules are checked to this size, and the
// cost of the zero search grows with the square of n.
constexpr long long kMaxNodes = 1000;

// Weights of a probability density sum to 1; a rule whose sum is further
// from 1 than this (or with a node or weight that is not finite) was not
// computed accurately and is refused. Sums of correct rules stay within
// about 1e-13 up to 1000 nodes.
constexpr double kWeightSumTolerance = 1e-10;

using TwoParameterRule = int (*)(double*, double*, double*, double*, double*);
using OneParameterRule = int (*)(double*, double*, double*, double*);
using RadauRule = int (*)(double*, double*, double*, double*, double*, double*);
using LobattoRule = int (*)(double*, double*, double*, double*, double*, double*, double*);

// The node limit is printed from kMaxNodes with %lld, which matches its type long long; the
// remaining slot takes kOutputHelp.
void print_help() {
  std::printf(
      "usage: ormid rule jacobi|laguerre|hermite|radau|lobatto -n N [options]\n"
      "Nodes and weights (in increasing node order, weights summing to 1) of the\n"
      "Gauss rule of a probability density:\n"
      "  jacobi    beta density u^a (1-u)^b / B(a+1, b+1) on (0, 1), N nodes\n"
      "  laguerre  gamma density x^a e^-x / Gamma(a+1) on (0, inf), N nodes\n"
      "  hermite   |x|^a e^(-x^2) / Gamma((a+1)/2) on the real line, N nodes\n"
      "  radau     beta density, the node 0 and N free nodes\n"
      "  lobatto   beta density, the nodes 0 and 1 and N free nodes\n"
      "  -n, --nodes N       number of (free) nodes, 0..%lld\n"
      "  --alpha A           first parameter a > -1 (default 0)\n"
      "  --beta B            second parameter b > -1 (default 0; beta rules only)\n"
      "  --json              JSON output (default: CSV node,weight)\n"
      "%s"
      "  --lib-dir DIR       folder of the libraries (see ormid --help)\n"
      "Rules come out accurately for parameters up to about 1e100 (beta rules)\n"
      "and 1e12 (laguerre, hermite); a rule with a node or weight that is not a\n"
      "finite number, or whose weights miss 1 by more than 1e-10, is refused.\n",
      kMaxNodes, kOutputHelp);
}

// The libraries end the process on a parameter of -1 or below; such a
// parameter is refused here instead.
double rule_parameter(const Options& options, const char* name) {
  // An absent option reads as "0", which gives the plain weight without that factor.
  double a = parse_number(options.get(name, "0"), name);
  // Written as a negation so that NaN is refused along with -1 and anything below; positive
  // infinity needs the separate test.
  if (!(a > -1) || std::isinf(a))
    bad_input(std::string(name) + ": " + format_number(a) + " is not a finite number above -1");
  return a;
}

// Refuses a rule that does not exist in double precision.
void check_rule(const std::string& kind, const std::vector<double>& nodes,
                const std::vector<double>& weights) {
  // Decides which accuracy range the messages quote; the check itself is the same for all five
  // kinds.
  bool beta_rule = kind == "jacobi" || kind == "radau" || kind == "lobatto";
  std::string range = beta_rule ? "the beta rules are accurate for parameters up to about 1e100"
                                : "the " + kind + " rule is accurate for --alpha up to about 1e12";
  double sum = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    // Tested node by node before the sum, so a NaN or infinity is reported as such and not as a
    // wrong total.
    if (!std::isfinite(nodes[i]) || !std::isfinite(weights[i]))
      bad_input("no " + kind + " rule for these parameters: a node or weight is not a finite number (" +
                range + ")");
    sum += weights[i];
  }
  // An empty rule has no weights to add up and passes. The negated comparison also catches a sum
  // that overflowed to infinity, since the distance from 1 is then not within the tolerance.
  if (!nodes.empty() && !(std::fabs(sum - 1) <= kWeightSumTolerance))
    bad_input("no accurate " + kind + " rule for these parameters: the weights sum to " +
              format_number(sum) + ", not 1 (" + range + ")");
}

}  // namespace

// Checks the rule name and parameters, calls one library function for that rule, joins any fixed
// end nodes to the free ones, verifies the result and then prints it. Verification comes before
// output, so a refused rule leaves no partial table behind.
int run_rule(const Words& words) {
  Options options(words, {{"--nodes", "-n", true},
                          {"--alpha", nullptr, true},
                          {"--beta", nullptr, true},
                          {"--json", nullptr, false},
                          {"--output", "-o", true},
                          {"--help", "-h", false}});
  if (options.has("--help")) {
    print_help();
    return 0;
  }
  if (options.positionals().size() != 1)
    bad_input("give one rule: jacobi, laguerre, hermite, radau or lobatto");
  // The rule name is the single positional argument, so both none and two are refused above.
  const std::string kind = options.positionals()[0];
  bool beta_rule = kind == "jacobi" || kind == "radau" || kind == "lobatto";
  if (!beta_rule && kind != "laguerre" && kind != "hermite")
    bad_input("unknown rule '" + echoed(kind) + "' (jacobi, laguerre, hermite, radau, lobatto)");
  if (!options.has("--nodes")) bad_input("--nodes (-n, the number of nodes) is required");
  // Zero is allowed: jacobi, laguerre and hermite then give an empty rule, radau the single node
  // 0, and lobatto the nodes 0 and 1.
  long long count = parse_whole(options.get("--nodes"), "--nodes", 0, kMaxNodes);
  double alpha = rule_parameter(options, "--alpha");
  // Laguerre and hermite have one parameter; a second one is refused instead of being ignored.
  if (!beta_rule && options.has("--beta")) bad_input("--beta belongs to the beta rules");
  double beta = rule_parameter(options, "--beta");

  const Library& quad = load_library(kQuadFile);
  // The library takes its arguments through pointers to double, including the count. Whole numbers
  // up to 1000 are exact in double.
  double n = static_cast<double>(count);
  // One element more than needed, so the pointers handed to the library are usable even when the
  // count is 0. The spare element is not copied into the result.
  std::vector<double> x(static_cast<size_t>(count) + 1), w(x.size());
  std::vector<double> nodes, weights;
  // Receive the weights of the fixed end nodes: w0 belongs to node 0 for radau and lobatto, w1 to
  // node 1 for lobatto.
  double w0 = 0, w1 = 0;
  if (kind == "jacobi") {
    // The template argument must match the function's real parameter list, because the name is
    // resolved at run time and the compiler cannot check it. The return value is not used here or
    // in the other branches; check_rule judges the numbers instead.
    quad.function<TwoParameterRule>("dllJacobi")(&n, &alpha, &beta, x.data(), w.data());
  } else if (kind == "laguerre") {
    quad.function<OneParameterRule>("dllLaguerre")(&n, &alpha, x.data(), w.data());
  } else if (kind == "hermite") {
    quad.function<OneParameterRule>("dllHermite")(&n, &alpha, x.data(), w.data());
  } else if (kind == "radau") {
    quad.function<RadauRule>("dllRadauJacobi")(&n, &alpha, &beta, x.data(), w.data(), &w0);
  } else {
    quad.function<LobattoRule>("dllLobattoJacobi")(&n, &alpha, &beta, x.data(), w.data(), &w0,
                                                   &w1);
  }
  // The library returns the free nodes in x and the end weights separately. Placing 0 in front and
  // 1 at the back keeps the increasing order, as the free nodes lie inside (0, 1). Lobatto with
  // count 2 therefore prints 4 rows.
  if (kind == "radau" || kind == "lobatto") {
    nodes.push_back(0);
    weights.push_back(w0);
  }
  nodes.insert(nodes.end(), x.begin(), x.begin() + count);
  weights.insert(weights.end(), w.begin(), w.begin() + count);
  if (kind == "lobatto") {
    nodes.push_back(1);
    weights.push_back(w1);
  }

  // Runs on the joined lists, because the weights add up to 1 only with the end nodes included.
  check_rule(kind, nodes, weights);

  Output out(options.get("--output"));
  if (options.has("--json")) {
    out.add("[");
    // The comma is written before an element rather than after it, so none is left hanging at the
    // end of the array.
    for (size_t i = 0; i < nodes.size(); ++i)
      out.add(std::string(i == 0 ? "" : ",") + "\n  {\"node\": " + format_json_number(nodes[i]) +
              ", \"weight\": " + format_json_number(weights[i]) + "}");
    // An empty rule closes on the same line as "[]"; otherwise the bracket gets a line of its own.
    out.add(nodes.empty() ? "]\n" : "\n]\n");
  } else {
    // The CSV header is written even for an empty rule, so a reader still finds the column names.
    out.add("node,weight\n");
    for (size_t i = 0; i < nodes.size(); ++i)
      out.add(format_number(nodes[i]) + "," + format_number(weights[i]) + "\n");
  }
  out.finish();
  return 0;
}

}  // namespace ormid_cli

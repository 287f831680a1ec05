// The subcommands of ormid. Each takes the words after its name, writes its
// results on standard output and returns the exit status; bad input throws
// BadInput.
#ifndef ORMID_CLI_COMMANDS_H
#define ORMID_CLI_COMMANDS_H

#include <string>
#include <vector>

namespace ormid_cli {

using Words = std::vector<std::string>;

int run_mvn(const Words& words);    // multivariate normal rectangle probability
int run_mvt(const Words& words);    // multivariate Student t rectangle probability
int run_batch_command(const Words& words);  // many multivariate rows
int run_bvn(const Words& words);    // bivariate rows
int run_rule(const Words& words);   // Gauss rule nodes and weights
int run_sobol(const Words& words);  // Sobol points
int run_demo(const Words& words);   // a short tour
int run_quantile(const Words& words);  // equicoordinate quantile (libormid)

}  // namespace ormid_cli

#endif

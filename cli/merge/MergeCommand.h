#pragma once
// `tallistro-extract merge`: the jsonl outputs of shards (--shard K/N) made into the one
// result a single run over all inputs gives.
//
// Records come out in shard order, then in each shard's order. With --unique the first copy
// of a block across all shards keeps its place and carries the count and places of every
// copy (a shard's own --unique counts included), as one run's --unique would; which copy is
// first follows shard order. --strict keeps the records with a ZIP that matches their state.
//
// Every shard is read through once before anything is written, so a line that is not a
// record (or a last line cut short) ends the merge with an error naming the shard and the
// line, exit status 1, and nothing written. The merge itself streams: it holds only the
// distinct blocks' keys and first copies under --unique, and nothing without it.

#include <cstdio>
#include <string>
#include <vector>

namespace tallistro {

// args: what follows "merge" on the command line.
int RunMergeCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

std::string MergeUsage();

}  // namespace tallistro

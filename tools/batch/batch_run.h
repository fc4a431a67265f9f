// The course of a batch, shared by the one-machine run and the MPI run: they
// differ only in how the items left to do are dispatched.
#pragma once

#include "batch.h"

// Runs `todo`, journaling each row; returns the rows of this run and sets `end`.
using Dispatch = std::vector<Row> (*)(const Options& options, const RunnerSetup& setup,
                                      const std::vector<const Item*>& todo, BatchState& state,
                                      BatchEnd& end);

// Checks the tesq program, loads the template and fills `setup`; -1, or -2 after reporting.
[[nodiscard]] StatusCode prepare_setup(const Options& options, RunnerSetup& setup);
// Gathers the items, opens the batch folder, dispatches what is left and writes
// the table; the exit status (0, 1 after reporting, 130 when stopped).
int run_batch(const Options& options, const RunnerSetup& setup, Dispatch dispatch);
// The one-machine dispatch: options.jobs children at a time.
std::vector<Row> dispatch_local(const Options& options, const RunnerSetup& setup,
                                const std::vector<const Item*>& todo, BatchState& state,
                                BatchEnd& end);
#ifdef TESQ_BATCH_MPI
// tesq-batch --mpi: every rank calls it with the parsed options.
int mpi_main(const Options& options);
#endif

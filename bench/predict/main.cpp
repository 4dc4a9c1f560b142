// velmora_predict: how often the switch loop brings forward the window the
// simulated user wants, beside the system's Alt+Tab and a hindsight oracle.
#include <iostream>

#include "bench/predict/comparison.h"

int main(int argc, char** argv) {
    return runPredictCommand(argc, argv, std::cout, std::cerr);
}

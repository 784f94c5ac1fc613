// Placeholder until the resource compiler lands.
#include <cstdio>
int main() { std::fprintf(stderr, "selvane_rc: not written yet\n"); return 1; }

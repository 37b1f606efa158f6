// Placeholder until the editor window lands.
#include <cstdio>
int main() {
    std::puts("vudtool: the editor window is not built yet");
    return 0;
}

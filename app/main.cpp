#include <iostream>

int main() {
    std::cout << "vantelo\n";
    return 0;
}

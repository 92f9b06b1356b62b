#include "platform/core/Core.h"

int main(int, char**) {
    lj::Engine::instance().advance(1.f);
    return 0;
}

#pragma once
// A menu that counts its deaths, for the tests of who deletes a menu.
#include "VodororDLL/scripts/menus/ActiveMenu.h"

namespace testing_menus {

struct CountedMenu : ActiveMenu {
    explicit CountedMenu(int& deaths) : ActiveMenu(nullptr, "counted"), deaths_(deaths) {}
    ~CountedMenu() override { ++deaths_; }
    int& deaths_;
};

}  // namespace testing_menus

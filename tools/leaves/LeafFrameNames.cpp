/*
 * Makes the frame names of all leaf groups and gives the fixed size of the few frames that have
 * one, matched by those same names.
 */
#include "tools/leaves/Leaves.h"

#include <cstdio>

std::string LeafFrameName(int group, int step)
{
    std::string name = "blad" + std::to_string(group) + "_";
    if (step == 0)
        return name;
    // The number is twice the step, padded to two digits: group 1 step 3 gives blad1_06. Three
    // frames break the rule, so group 4 step 6 gives blad4_11, not blad4_12.
    int number = 2 * step;
    if (group == 2 && step == 9)
        number = 19;
    if (group == 4 && step == 6)
        number = 11;
    if (group == 4 && step == 8)
        number = 15;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", number);
    return name + digits;
}

std::vector<std::string> LeafFrameNames()
{
    std::vector<std::string> names;
    for (int group = 1; group <= LeafGroups; ++group) {
        names.push_back(LeafFrameName(group, 15));
        for (int step = 1; step <= 14; ++step)
            names.push_back(LeafFrameName(group, step));
        names.push_back(LeafFrameName(group, 0));
    }
    return names;
}

std::pair<int, int> LeafFixedSize(const std::string& name)
{
    static const struct {
        const char* Name;
        int Width, Height;
    } fixed[] = {
        { "blad1_", 140, 98 },
        { "blad2_", 86, 138 },
        { "blad3_", 144, 167 },
        { "blad4_", 113, 145 },
        { "blad5_", 216, 211 },
        { "blad5_02", 220, 211 },
        { "blad5_06", 224, 217 },
        { "blad2_22", 42, 98 },
    };
    for (const auto& f : fixed)
        if (name == f.Name)
            return { f.Width, f.Height };
    // Zero by zero tells the caller that the name has no fixed size.
    return { 0, 0 };
}

// Helpers shared by the HID back-end tests.
#pragma once

#include <vector>

#include "kbase/commandline.h"

// Replaces the process command line for the life of the object.
class CScopedCommandLine
{
public:
    explicit CScopedCommandLine(std::vector<const char *> args)
    {
        m_args = std::move(args);
        GetCommandLineObject()->InitFromArgs(int(m_args.size()), const_cast<char **>(m_args.data()));
    }
    ~CScopedCommandLine()
    {
        const char *argv[] = {"test"};
        GetCommandLineObject()->InitFromArgs(1, const_cast<char **>(argv));
    }

private:
    std::vector<const char *> m_args;
};

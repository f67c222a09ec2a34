// IShellPanelHost: what a panel asks of the shell application it lives in. The shell
// application implements it; the panel base calls it and knows nothing else of the application.
#pragma once

class IShellPanelHost
{
public:
    // Leaves the current panel for the one shown before it (the panel stack's Back).
    virtual void Back() = 0;

protected:
    ~IShellPanelHost() = default;
};

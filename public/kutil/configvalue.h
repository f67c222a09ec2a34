// A typed configuration value that holds its own value or inherits the value of the level
// above it (connection, then listen socket, then global), and that can be locked.
#pragma once

#include "kbase/dbg.h"
#include "kbase/ktypes.h"

template <typename T> struct ConfigValue
{
    enum EState
    {
        kENotSet = 0,
        kESet = 1,
        kELocked = 2,
    };

    explicit ConfigValue(ConfigValue *pInherit = nullptr, T defaultValue = T())
        : m_pInherit(pInherit), m_eState(pInherit ? kENotSet : kESet), m_data(defaultValue)
    {
    }

    bool IsLocked() const { return m_eState == kELocked; } // true once Lock ran
    bool IsSet() const { return m_eState != kENotSet; } // false while the value is inherited

    // Setting a locked value fails an assertion and sets it all the same, which also unlocks it
    // (the state becomes set).
    void Set(const T &value)
    {
        Assert(!IsLocked());
        m_data = value;
        m_eState = kESet;
    }
    void Lock() { m_eState = kELocked; }

    // The effective value: this one when set here, else the nearest set level above (the top
    // level's own value when none is set); never fails.
    const T &Get() const
    {
        const ConfigValue *p = this;
        while (p->m_eState == kENotSet && p->m_pInherit)
            p = p->m_pInherit;
        return p->m_data;
    }

    ConfigValue *m_pInherit;
    int32 m_eState;
    T m_data;
};

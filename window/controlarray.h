#pragma once

#include "controlerror.h"

#include <QPointer>

#include <string>
#include <utility>
#include <vector>

// A control array: controls of one kind addressed by a 16-bit Index, which
// need not be contiguous. Looking up an index the array lacks, or a control
// that has been destroyed, fails with a ControlError. The array does not own
// its controls; the window does.
template<class Control> class ControlArray
{
public:
    using Element = std::pair<qint16, QPointer<Control>>;

    explicit ControlArray(const char *name) : m_name(name) { }
    ControlArray(const ControlArray &) = delete;
    ControlArray &operator=(const ControlArray &) = delete;

    const char *name() const { return m_name; }

    void add(qint16 index, Control *control) { m_elements.emplace_back(index, control); }

    Control &operator()(qint16 index) const
    {
        for (const auto &[elementIndex, control] : m_elements) {
            if (elementIndex == index && control)
                return *control;
        }
        throw ControlError(std::string(m_name) + '(' + std::to_string(index)
                           + "): control array element does not exist");
    }

    auto begin() const { return m_elements.begin(); }
    auto end() const { return m_elements.end(); }

private:
    const char *m_name;
    std::vector<Element> m_elements;
};

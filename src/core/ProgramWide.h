#pragma once

#include <QtGlobal>

// A program-wide service: one object for the whole run, made and put in force by start-up, and
// reached everywhere through T::instance(). Tests put their own objects in force through their
// fixture. instance() is never null: using a service before it is in force is a programming error
// and stops the program at once, rather than letting a null pointer travel.
template<typename T>
class ProgramWide
{
public:
    static T *instance()
    {
        if (!s_current)
            qFatal("A program-wide service was used before start-up put it in force");
        return s_current;
    }
    static bool inForce() { return s_current != nullptr; }

    // Puts an object in force for as long as the scope lives; the one it replaced comes back after.
    class Scope
    {
    public:
        explicit Scope(T *object) : m_object(object), m_previous(s_current) { s_current = object; }
        ~Scope()
        {
            if (s_current == m_object)
                s_current = m_previous;
        }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        T *m_object;
        T *m_previous;
    };

private:
    static inline T *s_current = nullptr;
};

#pragma once

#include <thread>

// Loads the OpenGL driver on a thread of its own while start-up goes on, so that the first window
// does not wait for it. On X11 the first window runs Qt's check of threaded OpenGL, which creates
// a context and so loads the driver: with a software driver that is a whole compiler to relocate,
// the longest single step before the first frame. Run here, the check's answer is kept and the
// window only reads it. Elsewhere this does nothing.
//
// Made after the application object; wait() (or the destructor) before the first window exists.
class GraphicsWarmUp
{
public:
    GraphicsWarmUp();
    ~GraphicsWarmUp();
    GraphicsWarmUp(const GraphicsWarmUp &) = delete;
    GraphicsWarmUp &operator=(const GraphicsWarmUp &) = delete;

    void wait();

private:
    std::thread m_thread;
};

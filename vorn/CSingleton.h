// SPDX-License-Identifier: MIT
// Base of a class with at most one live object, which the class's users reach through GetInstance.
#pragma once

namespace Vorn {

template <typename T> class CSingleton {
public:
    // The live object, or null. Creates nothing.
    static T* GetInstance() { return static_cast<T*>(s_instance); }

protected:
    // The object is not a T yet while this runs: the cast to T waits for GetInstance.
    CSingleton() { s_instance = this; }
    virtual ~CSingleton() { s_instance = nullptr; }
    CSingleton(const CSingleton&) = delete;
    CSingleton& operator=(const CSingleton&) = delete;

private:
    static inline CSingleton* s_instance = nullptr;
};

} // namespace Vorn

// SPDX-License-Identifier: MIT
// Base of a class with at most one live object, which the class's users reach through GetInstance.
#pragma once

namespace Vorn {

template <typename T>
class CSingleton {
public:
    // The live object, or null. Creates nothing.
    static T* GetInstance() { return s_instance; }

protected:
    CSingleton() { s_instance = static_cast<T*>(this); }
    virtual ~CSingleton() { s_instance = nullptr; }
    CSingleton(const CSingleton&) = delete;
    CSingleton& operator=(const CSingleton&) = delete;

private:
    static inline T* s_instance = nullptr;
};

} // namespace Vorn

#pragma once
// A component on a pooled object that wants to know when it leaves and re-enters its pool.

namespace lj::Kalvor {

class IPooled {
public:
    virtual ~IPooled() = default;
    virtual void OnSpawn() = 0;
    virtual void OnRecycle() = 0;
};

}  // namespace lj::Kalvor

#include "platform/core/Disposable.h"

namespace platform {

Disposable::Disposable() : _alive(std::make_shared<bool>(true)) {}

Disposable::~Disposable()
{
    *_alive = false;
}

void Disposable::dispose()
{
    _disposed = true;
    *_alive = false;
}

Disposable::Lifeline Disposable::lifeline() const
{
    Lifeline l;
    l._alive = _alive;
    l._raw = this;
    return l;
}

std::shared_ptr<const void> Disposable::Lifeline::pin() const
{
    auto flag = _alive.lock();
    if (!flag || !*flag) return {};
    // A live flag means the object still exists, so asking it for its owner is safe.
    if (auto self = _raw->weak_from_this().lock()) return self;
    // Not shared-owned: the flag itself is the token; the owner keeps the object.
    return flag;
}

bool Disposable::Lifeline::alive() const
{
    return pin() != nullptr;
}

} // namespace platform

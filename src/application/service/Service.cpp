/*
 * Gives services a base whose run(), validate() and kill() throw until overridden, and a garbage
 * collection service timed by the current scheduler's clock. Its validate() compares against the
 * time that the constructor or the last run() stored.
 */
#include "application/service/Service.h"

#include "platform/core/Scheduler.h"
#include "platform/runtime/Runtime.h"

#include <stdexcept>

namespace application::service {

Service::Service(const platform::Value&) {}

void Service::run()
{
    throw std::logic_error("Override run method!");
}

bool Service::validate()
{
    throw std::logic_error("Override validate method!");
}

void Service::kill()
{
    throw std::logic_error("Override kill method!");
}

ServiceGC::ServiceGC(const platform::Value& param) : Service(param), _lastCollect(nowMs()) {}

ServiceFactory ServiceGC::factory()
{
    return [](const platform::Value& param) { return std::make_shared<ServiceGC>(param); };
}

double ServiceGC::nowMs()
{
    return platform::Scheduler::current().now();
}

void ServiceGC::run()
{
    // Without a runtime nothing is requested, yet the time is renewed and "complete" still sent,
    // so whoever waits for it can go on.
    if (platform::Runtime::hasCurrent()) platform::Runtime::current().requestGarbageCollection();
    _lastCollect = nowMs();
    dispatchEventWith(EVENT_COMPLETE);
}

bool ServiceGC::validate()
{
    // In milliseconds, where the differences are exact: 10 s is not enough.
    return nowMs() - _lastCollect > 10000;
}

} // namespace application::service

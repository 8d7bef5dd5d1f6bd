// A second task for tests: runs a body in a thread of its own, joined at the end.
#pragma once

#include <exec/exec.h>
#include <functional>
#include <utility>

class PartnerTask {
public:
    explicit PartnerTask(std::function<void()> body, CONST_STRPTR name = "partner")
        : body_(std::move(body))
    {
        task_ = CreateTaskThread(
            name, [](void* self) { static_cast<PartnerTask*>(self)->body_(); }, this);
    }
    ~PartnerTask() { Join(); }
    PartnerTask(const PartnerTask&) = delete;
    PartnerTask& operator=(const PartnerTask&) = delete;

    Task* task() const { return task_; }
    void Join()
    {
        JoinTaskThread(task_);
        task_ = nullptr;
    }

private:
    std::function<void()> body_;
    Task* task_ = nullptr;
};

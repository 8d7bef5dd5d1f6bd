// file.output: at RGM_Start, writes what its encoder (port 0) delivers to a file in
// the encoder's container, then signals a task. The file is written beside its
// final name and put in place only when complete, so a failed write leaves an
// earlier file as it was.
#pragma once

#include <reggae/medianode.h>
#include <string>

class FileOutput : public MediaNode {
public:
    explicit FileOutput(std::string linuxPath) : path_(std::move(linuxPath)) {}

    bool IsInput(ULONG port) const override { return port == 0; }
    void SignalAtEnd(Task* task, ULONG bit) override;
    bool Start() override;

private:
    bool Write();

    std::string path_;
    Task* task_ = nullptr;
    ULONG signals_ = 0;
};

MediaNode* MakeFileOutput(TagItem* tags, LONG* error);

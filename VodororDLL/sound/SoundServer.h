#pragma once
// The sound set of a project: the sounds that the base objects of its
// screens name.  The sound library grows the class; the members here are
// those the project calls.
class Project;

class SoundServer {
public:
    explicit SoundServer(Project* project);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;
};

#pragma once
// One running page of a project.  The runtime grows the class; the members
// here are those the filtered pictures' job thread calls.
class Page {
public:
    // Enter and leave the page lock, which a page holds for the work of its
    // turn.  Recursive, like the critical section it stands for.
    static void Lock();
    static void Unlock();
    // Count the background threads working on pictures of running pages:
    // add 1 and answer the new count; subtract 1 when the count is above 0
    // and answer the count.
    static int IncrementActiveThreads();
    static int DecrementActiveThreads();
};

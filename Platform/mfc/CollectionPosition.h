#pragma once
// MFC's POSITION: a place in a list or map, handed out by the collection and
// given back to it; null is "none".

struct AfxPosition {};
typedef AfxPosition* POSITION;

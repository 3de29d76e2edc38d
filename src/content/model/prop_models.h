#pragma once
// The track props' models, each one vertex-coloured mesh in its prop's frame (on the road
// surface, y up, z along the lap), told apart by shape and colour at a glance:
//   checkpoint  a cyan and white arch over the road      boost  an orange chevron pad
//   coin        an upright gold disc                     cash   a stack of green banknotes
//   fuel        a red jerrycan                           bike   a small purple bike
//   speedgate   a chequered line across the road

#include "platform/render/mesh.h"

namespace content::props {

platform::Mesh checkpointArch(float span);
platform::Mesh speedGateLine(float width);
platform::Mesh boostPad();
platform::Mesh coinDisc();
platform::Mesh cashStack();
platform::Mesh jerrycan();
platform::Mesh bikeToken();

}  // namespace content::props

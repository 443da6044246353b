// The host's COM objects over the in-memory schematic. Each factory returns
// a new object with one reference for the caller; the object keeps the
// design alive and records the calls made on it in the log.
#pragma once

#include <memory>

#include "outside/host/host_app.h"
#include "outside/host/host_interfaces.h"
#include "outside/host/host_model.h"

namespace host {

using DesignRef = std::shared_ptr<Design>;
using LogRef = std::shared_ptr<CallLog>;

IHostDesign* make_design(const DesignRef& d, const LogRef& log);
IHostSheet* make_sheet(const DesignRef& d, Sheet* sheet, const LogRef& log);
IHostSymbol* make_symbol(const DesignRef& d, Symbol* symbol, const LogRef& log);
IHostPart* make_part(const DesignRef& d, Part* part, const LogRef& log);
IHostPin* make_pin(const DesignRef& d, Pin* pin, const LogRef& log);
IHostNetPin* make_net_pin(const DesignRef& d, NetPin* pin, const LogRef& log);
IHostNet* make_net(const DesignRef& d, Net* net, const LogRef& log);
IHostAttribute* make_attribute(const DesignRef& d, Attribute* attr, const LogRef& log);
IHostFont* make_font(const DesignRef& d, Font* font, const LogRef& log);
IHostWire* make_wire(const DesignRef& d, Wire* wire, const LogRef& log);
IHostShape* make_shape(const DesignRef& d, Shape* shape, const LogRef& log);
IHostSubShape* make_sub_shape(const DesignRef& d, SubShape* sub, const LogRef& log);
IHostShapePin* make_shape_pin(const DesignRef& d, ShapePin* pin, const LogRef& log);
IHostPinData* make_pin_data(const DesignRef& d, PinData* data, const LogRef& log);
IHostGraphics* make_graphics(const DesignRef& d, std::deque<Graphic>* graphics,
                             const LogRef& log);

}  // namespace host

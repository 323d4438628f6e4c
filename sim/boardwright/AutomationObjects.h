#pragma once
// The automation objects of the simulated layout application. Each is a small view onto the
// application's state, made when a client asks for it and gone when the client releases it;
// calls on an object whose document was closed, or on any object once the application is gone,
// fail as they would with a real application.

#include <memory>

#include "automation/Dispatch.h"
#include "automation/Ptr.h"

namespace qv::boardwright {

class Application;
struct Document;

// The application its objects belong to, shared by all of them: the application clears it
// when it goes, so that objects a client still holds stop answering instead of reaching a dead
// application.
struct ApplicationLink {
    Application* application = nullptr;
};

// The application object, which also offers the application's event connection point.
automation::Ptr<automation::Dispatch> makeApplicationObject(std::shared_ptr<ApplicationLink> link);

// A document object, which offers the document's event connection point.
automation::Ptr<automation::Dispatch> makeDocumentObject(
    const std::shared_ptr<ApplicationLink>& link, const std::shared_ptr<Document>& document);

// Automation objects alive now, of every simulated application.
int liveAutomationObjects();

}  // namespace qv::boardwright

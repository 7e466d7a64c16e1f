/*
 * Maps a status code to a fixed one-word name with a switch, then falls back to the decimal digits
 * when the switch knows no name. An empty view is the signal between the two steps, and nothing is
 * allocated until the final string is built.
 */
#include "model/http_status_name.h"

#include <string_view>

namespace x12 {
namespace {

// The views point at string literals, so they stay valid for the whole run and need no owner. No
// case may return an empty literal, because the caller takes an empty view to mean that the code
// has no name.
std::string_view StandardName(long status) {
  switch (status) {
    case 100: return "Continue";
    case 101: return "SwitchingProtocols";
    case 102: return "Processing";
    case 103: return "EarlyHints";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "NonAuthoritativeInformation";
    case 204: return "NoContent";
    case 205: return "ResetContent";
    case 206: return "PartialContent";
    case 207: return "MultiStatus";
    case 208: return "AlreadyReported";
    case 226: return "IMUsed";
    case 300: return "MultipleChoices";
    case 301: return "MovedPermanently";
    case 302: return "Found";
    case 303: return "SeeOther";
    case 304: return "NotModified";
    case 305: return "UseProxy";
    case 307: return "TemporaryRedirect";
    case 308: return "PermanentRedirect";
    case 400: return "BadRequest";
    case 401: return "Unauthorized";
    case 402: return "PaymentRequired";
    case 403: return "Forbidden";
    case 404: return "NotFound";
    case 405: return "MethodNotAllowed";
    case 406: return "NotAcceptable";
    case 407: return "ProxyAuthenticationRequired";
    case 408: return "RequestTimeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "LengthRequired";
    case 412: return "PreconditionFailed";
    // 413, 414 and 416 carry the older reason phrases, not the later "Content Too Large" style;
    // text that is compared with these names must use the same spelling.
    case 413: return "RequestEntityTooLarge";
    case 414: return "RequestUriTooLong";
    case 415: return "UnsupportedMediaType";
    case 416: return "RequestedRangeNotSatisfiable";
    case 417: return "ExpectationFailed";
    case 421: return "MisdirectedRequest";
    case 422: return "UnprocessableEntity";
    case 423: return "Locked";
    case 424: return "FailedDependency";
    case 425: return "TooEarly";
    case 426: return "UpgradeRequired";
    case 428: return "PreconditionRequired";
    case 429: return "TooManyRequests";
    case 431: return "RequestHeaderFieldsTooLarge";
    case 451: return "UnavailableForLegalReasons";
    case 500: return "InternalServerError";
    case 501: return "NotImplemented";
    case 502: return "BadGateway";
    case 503: return "ServiceUnavailable";
    case 504: return "GatewayTimeout";
    case 505: return "HttpVersionNotSupported";
    case 506: return "VariantAlsoNegotiates";
    case 507: return "InsufficientStorage";
    case 508: return "LoopDetected";
    case 510: return "NotExtended";
    case 511: return "NetworkAuthenticationRequired";
    // Gaps such as 306 and 418 end here, and so do zero, negative and out-of-range codes.
    default: return {};
  }
}

}  // namespace

// Never gives an empty string: 404 becomes "NotFound", 299 becomes "299" and -1 becomes "-1".
std::string HttpStatusName(long status) {
  const std::string_view name = StandardName(status);
  return name.empty() ? std::to_string(status) : std::string(name);
}

}  // namespace x12

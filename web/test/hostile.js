// Parameter values that both pages must refuse like any unknown one: the
// names of JavaScript's built-in object members, which a check with `in`
// (or a lookup in a plain object) would take for known values.
export const INHERITED_NAMES = ["toString", "__proto__", "constructor", "valueOf", "hasOwnProperty"];

// For a parameter with a fixed set of values (called `what` in the
// message): [query, message] pairs of the inherited names, and of the
// parameter given twice.
export function hostileQueries(parameter, what = parameter) {
    return [
        ...INHERITED_NAMES.map((name) => [`?autostart&${parameter}=${name}`, new RegExp(`Unknown ${what} "${name}"`)]),
        [`?autostart&${parameter}=x&${parameter}=${INHERITED_NAMES[0]}`, new RegExp(`"${parameter}" is given more than once`)],
    ];
}

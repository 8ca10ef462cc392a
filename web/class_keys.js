// What the page and a class's side both know of a class: the mark a join
// link's fragment starts with, and where a player's class session is kept
// in the page's store.
export const kJoinMark = '#tuvo-join&';
export const kSessionPrefix = 'class-session:';

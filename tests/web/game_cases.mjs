export const gameCases = [];
